// Ids of the dialog tests' own resource table (test_resources.cpp).
#pragma once

#include "platform/user/resource_tables.h"
#include "platform/win32.h"

constexpr unsigned kFormDialog = 700;   // labels, edits, a list, OK (default) and Cancel
constexpr unsigned kAboutDialog = 701;  // text, a picture, one default "&Ok" button
constexpr unsigned kPlainDialog = 702;  // no FONT statement, no default button
constexpr unsigned kParametersDialog = 703;  // the program's Parameters... layout, ids 1040..1047
constexpr unsigned kPictureBitmap = 900;

constexpr int kFormReal = 1040;
constexpr int kFormList = 1043;
constexpr int kFormDigits = 1046;
constexpr int kFormDelay = 1047;
