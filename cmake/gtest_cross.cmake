# GoogleTest built from source with the project's compiler. A Linux host's libgtest cannot
# be linked into Windows programs, so a cross build uses the target sysroot's GoogleTest
# package when it has one and otherwise builds it here (Debian's package googletest puts the
# sources in /usr/src/googletest). -DVANK_GTEST_SOURCE_DIR=<dir> names another copy and, in
# any build (e.g. MSVC or MinGW on Windows), makes that copy the one used.
#
# Either way the targets GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main
# exist afterwards, as after find_package(GTest).

if(NOT DEFINED VANK_GTEST_SOURCE_DIR)
  find_package(GTest QUIET)
  if(GTest_FOUND OR GTEST_FOUND)
    return()
  endif()
endif()

set(VANK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${VANK_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest for the cross build: no sources in ${VANK_GTEST_SOURCE_DIR} "
                      "(on Debian: apt-get install googletest, or set VANK_GTEST_SOURCE_DIR)")
endif()

# A static library linked into console test programs; nothing of it is installed.
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF)
# MSVC: the same C runtime as the programs that link it.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)

# GoogleTest's own sources are not held to the project's warning flags.
get_directory_property(vank_gtest_saved_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${VANK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${vank_gtest_saved_options}")

# GoogleTest's list file names its aliases after the package (GTest::gtest, ...); make sure
# they exist for older copies that lack them.
foreach(lib gtest gtest_main gmock gmock_main)
  if(TARGET ${lib} AND NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()
# The older names that FindGTest still provides.
if(NOT TARGET GTest::GTest)
  add_library(GTest::GTest ALIAS gtest)
endif()
if(NOT TARGET GTest::Main)
  add_library(GTest::Main ALIAS gtest_main)
endif()
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
