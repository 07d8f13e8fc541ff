// Fuzzes the backup container decoder with arbitrary bytes.
//
// Every input is unpacked: it must either give data or raise HuffmanError, never read or write out of
// bounds. What unpacks is packed again and must unpack to the same bytes. The input taken as plain data
// must survive a round trip through the packer as well.
#include "clsHuffman.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static clsHuffman huffman;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray unpacked = input;
    try {
        huffman.DecodeByte(unpacked, unpacked.size());
    } catch (const HuffmanError &) {
        unpacked.clear();
    }
    for (const QByteArray &plain : {unpacked, input}) {
        QByteArray packed = plain;
        try {
            huffman.EncodeByte(packed, packed.size());
            huffman.DecodeByte(packed, packed.size());
        } catch (const HuffmanError &) {
            std::abort();   // what the packer writes must unpack
        }
        if (packed != plain)
            std::abort();
    }
    return 0;
}
