// The chip entry as a database: its own fields, then its netlist's atoms and its routing, and the files that hold it.
#include "platform/netlist/cdb_archiver.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/persist/pdb_streamed_file.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

// The order here is the file's layout, which read_chip has to follow step for step.
void CDB_ARCHIVER::write(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip)
{
    write_fields(out, chip);
    write_in_parts(out, chip);
}

// Routes would run to atoms that the part lacks, so it has none.
void CDB_ARCHIVER::write_part(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip,
                              std::span<CDB_ATOM_NODE* const> atoms)
{
    write_fields(out, chip);
    // write_fields has already stored whether there is a netlist, so nothing needs to mark its
    // absence here.
    if (chip.m_atom_netlist)
        write_atoms(out, *chip.m_atom_netlist, atoms);
    // An empty routing is still written, because read_chip reads one in every case.
    write_routing(out, CDB_RE_NETLIST());
}

// The netlist is read before the routing, whose routes run to its atoms, and by the same archiver.
// The flag read in between is the last thing that write_fields wrote.
std::unique_ptr<CDB_CHIP_DB_ENTRY> CDB_ARCHIVER::read_chip(PDB_SEGMENT_READER& in)
{
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = read_fields(in);
    if (read_value<bool>(in))
        chip->set_atom_netlist(read_netlist(in));
    read_routing(in, *chip->m_re_netlist);
    return chip;
}

// Everything of the entry before its netlist, and whether it has one.
std::unique_ptr<CDB_CHIP_DB_ENTRY> CDB_ARCHIVER::read_fields(PDB_SEGMENT_READER& in)
{
    auto chip = std::make_unique<CDB_CHIP_DB_ENTRY>();
    transfer_fields(in, *chip);
    if (const auto brackwen = read_value<std::optional<CDB_BRACKWEN_INFO>>(in))
        *chip->initialize_brackwen_info() = *brackwen;
    // Both kinds of masks have the same layout and carry no mark of their kind, so only this
    // order, the same as in write_fields, tells them apart.
    chip->m_pr_masks = read_masks<MSF_PR_MASKS>(in);
    chip->m_asd_masks = read_masks<MSF_MASKS>(in);
    return chip;
}

void CDB_ARCHIVER::write_fields(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip)
{
    // transfer_fields serves both directions and so takes a chip that it may change; on writing it
    // leaves the values as they are.
    transfer_fields(out, const_cast<CDB_CHIP_DB_ENTRY&>(chip));
    out(chip.m_brackwen_info ? std::optional(*chip.m_brackwen_info) : std::nullopt);
    write_masks(out, chip.m_pr_masks.get());
    write_masks(out, chip.m_asd_masks.get());
    out(chip.m_atom_netlist != nullptr);
}

// A flag goes first, and null masks are that flag alone.
void CDB_ARCHIVER::write_masks(PDB_SEGMENT_WRITER& out, const MSF_MASKS_BASE* masks)
{
    out(masks != nullptr);
    if (masks)
        transfer_mask_data(out, const_cast<MSF_MASK_DATA&>(masks->get_data()));
}

template <class MASKS>
std::unique_ptr<MASKS> CDB_ARCHIVER::read_masks(PDB_SEGMENT_READER& in)
{
    if (!read_value<bool>(in))
        return nullptr;
    MSF_MASK_DATA data;
    transfer_mask_data(in, data);
    // The masks are made for the right number of regions, then their data is replaced whole by
    // what was read.
    auto masks = std::make_unique<MASKS>(data.num_regions);
    masks->m_data = std::move(data);
    return masks;
}

// One function for both directions keeps the layouts of writer and reader alike. On writing,
// block_gids is a copy with plain numbers in its keys; on reading, it is filled by the archive and
// turned back below.
template <class ARCHIVE>
void CDB_ARCHIVER::transfer_mask_data(ARCHIVE& archive, MSF_MASK_DATA& data)
{
    // The kind of a block mask goes as its number.
    std::map<std::pair<MSF_REGION_ID, int>, std::set<std::uint32_t>> block_gids;
    for (const auto& [key, gids] : data.block_gids)
        block_gids[{key.first, key.second}] = gids;
    archive(data.num_regions, data.region_names, block_gids, data.routing_gids, data.global_routing_edges,
            data.power_tiles, data.revision_flag, data.scrub);
    if constexpr (ARCHIVE::is_loading::value) {
        data.block_gids.clear();
        for (const auto& [key, gids] : block_gids)
            data.block_gids[{key.first, static_cast<MSF_BLOCK_MASK_KIND>(key.second)}] = gids;
    }
}

// Reads no more than the start of the fields. The families have to be read to reach the part, and
// are then dropped.
DEV_PART_ENUM CDB_ARCHIVER::read_part(PDB_SEGMENT_READER& in)
{
    DEV_FAMILY_ENUM base_family{}, internal_family{}, external_family{};
    DEV_PART_ENUM part = DEV_PART_INVALID;
    transfer_part(in, base_family, internal_family, external_family, part);
    return part;
}

template <class ARCHIVE>
void CDB_ARCHIVER::transfer_part(ARCHIVE& archive, DEV_FAMILY_ENUM& base_family, DEV_FAMILY_ENUM& internal_family,
                                 DEV_FAMILY_ENUM& external_family, DEV_PART_ENUM& part)
{
    archive(base_family, internal_family, external_family, part);
}

template <class ARCHIVE>
void CDB_ARCHIVER::transfer_fields(ARCHIVE& archive, CDB_CHIP_DB_ENTRY& chip)
{
    // Has to stay first, since cdb_read_chip_part reads the part from the head of the file alone.
    transfer_part(archive, chip.m_base_family, chip.m_internal_family, chip.m_external_family, chip.m_part);
// Each option is stored without its name, in the order of the list. Adding, removing or moving a
// line there changes the layout, so files written before would be misread unless the segment's
// version changes too.
#define FLAG(name) archive(chip.m_options.name);
#define VALUE(type, name, initial)                                                                                     \
    archive(chip.m_options.name);                                                                                      \
    if constexpr (ARCHIVE::is_loading::value)                                                                          \
        check_option(chip.m_options.name, "the chip's option " #name);
#include "platform/netlist/cdb_chip_options.def"
#undef FLAG
#undef VALUE
    archive(chip.m_default_io_standard, chip.m_bank_voltages, chip.m_pin_voltages, chip.m_vref_voltages,
            chip.m_unused_pads, chip.m_migration_targets);
    archive(chip.m_dfp_result->m_results, chip.m_dfp_result->m_region_of_atom, chip.m_dfp_result->m_root_id);

    auto& tiles = chip.m_power_tiles->m_tiles;
    std::uint32_t tile_count = static_cast<std::uint32_t>(tiles.size());
    archive(tile_count);
    // On reading, this makes room for the tiles that follow; on writing, the count is the size
    // already and nothing changes.
    tiles.resize(tile_count);
    for (auto& tile : tiles)
        archive(tile.setting, tile.is_used, tile.is_constrained);
}

// A new archiver serves each call, as it keeps the numbers that it gave to the atoms.
PDB_SEALED_SEGMENT cdb_seal_chip_part(const CDB_CHIP_DB_ENTRY& chip, std::span<CDB_ATOM_NODE* const> atoms,
                                      std::size_t room)
{
    return PDB_SEALED_SEGMENT(
        k_chip_segment, [&](PDB_SEGMENT_WRITER& out) { CDB_ARCHIVER().write_part(out, chip, atoms); }, room);
}

std::string cdb_write_chip_bytes(const CDB_CHIP_DB_ENTRY& chip)
{
    PDB_SEGMENT_WRITER out;
    // The version leads the bytes, so that cdb_read_chip_bytes can refuse another layout before it
    // reads any of it.
    out(k_chip_segment.version);
    CDB_ARCHIVER().write(out, chip);
    return std::string(out.bytes());
}

// The path is used only to name the source in errors.
std::unique_ptr<CDB_CHIP_DB_ENTRY> cdb_read_chip_bytes(std::string_view bytes, const std::string& path)
{
    try {
        PDB_SEGMENT_READER in(bytes);
        std::uint32_t version = 0;
        in(version);
        pdb_require(version == k_chip_segment.version, "its chip entry is of another version");
        std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = CDB_ARCHIVER().read_chip(in);
        // Bytes left over mean that writer and reader disagree, even if every field could be read.
        pdb_require(in.is_at_end(), "it has bytes after its chip entry");
        return chip;
    } catch (const cereal::Exception& failure) {
        pdb_throw_damaged(path, failure.what());
    } catch (const std::length_error&) {
        // Standard containers throw std::length_error when told to grow beyond their limit, as a
        // damaged count may ask.
        pdb_throw_damaged(path, "it holds an impossible size");
    }
}

DEV_PART_ENUM cdb_read_chip_part(const std::string& path)
{
    // Far more than the families and the part take, however their values are laid out.
    constexpr std::size_t k_head_bytes = 64;
    try {
        const std::string head = pdb_read_head(path, k_chip_segment, k_head_bytes);
        PDB_SEGMENT_READER in(head);
        return CDB_ARCHIVER::read_part(in);
    } catch (const PDB_DATABASE_EXCEPTION&) {
        // Callers get the invalid part for a file that cannot be read as a chip, with no word of
        // the reason. Exceptions of other kinds pass through.
        return DEV_PART_INVALID;
    } catch (const cereal::Exception&) {
        return DEV_PART_INVALID;
    }
}

void CDB_CHIP_DB_ENTRY::save(const std::string& path) const
{
    cdb_save_chip_uncommitted(path, *this).commit();
}

// Leaves the commit to the caller, who gets the written segment back; save does both at once.
PDB_WRITTEN_SEGMENT cdb_save_chip_uncommitted(const std::string& path, const CDB_CHIP_DB_ENTRY& chip)
{
    return pdb_write_segment_uncommitted(path, k_chip_segment,
                                         [&](PDB_SEGMENT_WRITER& out) { CDB_ARCHIVER().write(out, chip); });
}

// The read goes through a callback, so the chip is handed out by way of the local pointer, and the
// caller owns it.
std::unique_ptr<CDB_CHIP_DB_ENTRY> CDB_CHIP_DB_ENTRY::load(const std::string& path)
{
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    pdb_read_segment(path, k_chip_segment, [&](PDB_SEGMENT_READER& in) { chip = CDB_ARCHIVER().read_chip(in); });
    return chip;
}
