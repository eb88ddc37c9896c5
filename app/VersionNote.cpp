// The program's versions, recorded in the executable itself as ELF notes so that they can be read
// from the file without running it: `readelf -n glimt` lists them under the owner "Glimt",
// note type 1 for the file version and 3 for the product version (2 would read as an
// architecture note), each a NUL-terminated string.
#include "GlimtConfig.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t padded(std::size_t size) {
    return (size + 3) & ~std::size_t(3);
}

constexpr char kOwner[] = "Glimt";

template <std::size_t DescSize> struct VersionNote {
    std::uint32_t nameSize;
    std::uint32_t descSize;
    std::uint32_t type;
    char name[padded(sizeof(kOwner))];
    char desc[padded(DescSize)];
};

// The assembler gives every section whose name starts with ".note" the note type, so readelf and
// friends know what the bytes are.
#define GLIMT_NOTE __attribute__((section(".note.glimt.version"), used, aligned(4)))

GLIMT_NOTE const VersionNote<sizeof(GLIMT_FILE_VERSION)> fileVersionNote = {
    sizeof(kOwner), sizeof(GLIMT_FILE_VERSION), 1, "Glimt", GLIMT_FILE_VERSION};
GLIMT_NOTE const VersionNote<sizeof(GLIMT_PRODUCT_VERSION)> productVersionNote = {
    sizeof(kOwner), sizeof(GLIMT_PRODUCT_VERSION), 3, "Glimt", GLIMT_PRODUCT_VERSION};

#undef GLIMT_NOTE

} // namespace
