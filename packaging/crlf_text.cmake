# cmake -DIN=<text file> -DOUT=<copy> -P crlf_text.cmake
# Copies a text file with every line ended by CR LF, as Windows' editors expect.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
