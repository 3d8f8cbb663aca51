// The programming file, "<revision>.sof". docs/formats.md gives its layout.
#pragma once

#include "platform/assembler/pgmio_bitfield.h"

#include <memory>
#include <string>

constexpr const char* PGMIO_SOF_EXTENSION = ".sof";

// The image is named after the part that it configures. Both throw PDB_DATABASE_EXCEPTION.
void pgmio_write_sof(const std::string& path, const PGMIO_BITFIELD& image);
std::unique_ptr<PGMIO_BITFIELD> pgmio_read_sof(const std::string& path);
