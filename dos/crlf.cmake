# cmake -DIN=FILE -DOUT=FILE -P crlf.cmake: a copy of the text file with DOS's line ends.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
