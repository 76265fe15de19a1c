// The inverse of DecryptHexText, for the database build and the tests only. It lives
// outside src/ so that the program's executable has no path that enciphers.
#pragma once

#include <string>
#include <string_view>

// Enciphers `plainBytes` with the folded key text in 8-byte ECB blocks, the last block
// completed with zero bytes, and returns the upper-case hexadecimal text of the whole
// blocks. Empty plain text gives an empty string. DecryptHexText returns the plain bytes
// again as long as they hold no zero byte.
std::string EncryptHexText(std::string_view plainBytes, std::string_view keyText);
