// The programming file, "<revision>.sof": the image of the whole chip, and the images kept beside it in sections of
// their own. docs/formats.md gives its layout.
#pragma once

#include "platform/assembler/pgmio_bitfield.h"
#include "platform/ids/asmdb_arch_group_block_type.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

constexpr const char* PGMIO_SOF_EXTENSION = ".sof";

// Whose bits a section holds.
enum class PGMIO_SECTION_KIND : uint32_t {
    CHIP = 1,             // an area of the full-chip image
    SUBSPACE = 2,         // an area of the image of one block instance that is not part of it
    SECOND_ASSEMBLER = 3, // an image that the block-configuration assembler made
};

// One bit string of the file. Bit k is bit k % 8 of byte k / 8.
struct PGMIO_SECTION {
    PGMIO_SECTION_KIND kind = PGMIO_SECTION_KIND::CHIP;
    // Of a chip's or a subspace's image; nothing for the option-register shadow and for other images.
    std::optional<PGMIO_AREA> area;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE; // of a subspace
    uint32_t id = 0;                                        // of a subspace, or the image's own number
    std::string name;
    uint32_t bit_count = 0;
    uint32_t row_bits = 0; // 0 when the bits are one line, else the width of each row of a grid
    std::vector<uint8_t> bytes;

    bool operator==(const PGMIO_SECTION&) const = default;
};

// Who wrote the file and what it is called; the part is the image's name.
struct PGMIO_HEADER_TEXTS {
    std::string creator;
    std::string title;

    bool operator==(const PGMIO_HEADER_TEXTS&) const = default;
};

struct PGMIO_PROGRAMMING_FILE {
    std::unique_ptr<PGMIO_BITFIELD> image;
    // Those besides the chip's image, in the order in which they were written.
    std::vector<PGMIO_SECTION> sections;
    PGMIO_HEADER_TEXTS texts;
};

// A section for each area of the image that has bits, named after the area for the chip's image and after the image
// for any other.
std::vector<PGMIO_SECTION> pgmio_sections_of(const PGMIO_BITFIELD& image, PGMIO_SECTION_KIND kind,
                                             ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE, uint32_t id = 0);

// The image is named after the part that it configures. All throw PDB_DATABASE_EXCEPTION.
void pgmio_write_sof(const std::string& path, const PGMIO_BITFIELD& image,
                     const std::vector<PGMIO_SECTION>& sections = {}, const PGMIO_HEADER_TEXTS& texts = {});
std::unique_ptr<PGMIO_BITFIELD> pgmio_read_sof(const std::string& path);
PGMIO_PROGRAMMING_FILE pgmio_read_programming_file(const std::string& path);
