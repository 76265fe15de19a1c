// libFuzzer target: DecryptHexText must take any byte string as cipher text and as key
// text without crashing, throwing or reading out of bounds, and its result must keep the
// promises that hold for every input.
//
// Input layout: the first byte is the length of the key text (cut to what is there), the
// key text follows, and the rest is the cipher text.
#include "Unit_DESCrypt.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view keyText;
    std::string_view cipherHex;
    if (size > 0) {
        const auto *bytes = reinterpret_cast<const char *>(data + 1);
        const std::size_t keyLength = std::min<std::size_t>(data[0], size - 1);
        keyText = std::string_view(bytes, keyLength);
        cipherHex = std::string_view(bytes + keyLength, size - 1 - keyLength);
    }

    const std::string plain = DecryptHexText(cipherHex, keyText);

    // Never more than the whole blocks the digits make, and never a zero byte.
    const std::size_t blockBytes = ((cipherHex.size() + 1) / 2 + 7) / 8 * 8;
    if (plain.size() > blockBytes || plain.find('\0') != std::string::npos)
        std::abort();
    // Any byte that is not a hexadecimal digit means an empty result.
    if (!plain.empty() && !std::all_of(cipherHex.begin(), cipherHex.end(), isHexDigit))
        std::abort();
    return 0;
}
