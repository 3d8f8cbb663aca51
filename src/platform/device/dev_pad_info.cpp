/*
 * Builds and queries the pads, I/O standards and I/O rules of a part. A pad's id is its position
 * in the pad list, and a table offset by the lowest attached global id leads from elements to pad
 * ids. All pads share one list of standards, so a standard described after a pad was added is
 * still found through that pad.
 */
#include "platform/device/dev_pad_info.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <utility>

namespace {

template <class STANDARDS>
auto* find_standard(STANDARDS& standards, DEV_IO_STANDARD_ENUM standard)
{
    const auto found = std::ranges::find(standards, standard, &DEV_IO_STANDARD_DESC::get_io_standard_enum);
    return found == standards.end() ? nullptr : &*found;
}

template <class RECORD>
std::vector<const RECORD*> addresses_of(const std::deque<RECORD>& records)
{
    // The addresses outlast later additions, because appending to a deque does not move its
    // elements.
    std::vector<const RECORD*> addresses;
    for (const RECORD& record : records)
        addresses.push_back(&record);
    return addresses;
}

} // namespace

DEV_VOLTAGE_ENUM DEV_IO_STANDARD_DESC::get_voltage_enum() const
{
    return static_cast<DEV_VOLTAGE_ENUM>(get_int_data_or(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE, DEV_VOLTAGE_INVALID));
}

DEV_GLOBAL_ID DEV_PAD::get_global_id() const
{
    return is_valid_int_enum(DEV_PAD_INT_ELEMENT_GLOBAL_ID) ? get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID)
                                                            : DEV_ILLEGAL_GLOBAL_ID;
}

const DEV_IO_STANDARD_DESC* DEV_PAD::get_io_standard_desc_by_enum(DEV_IO_STANDARD_ENUM standard) const
{
    // The pad's own exclusions are checked first, since the shared list knows nothing of them.
    return std::ranges::count(m_excluded, standard) ? nullptr : find_standard(*m_standards, standard);
}

const DEV_PAD* DEV_PAD_INFO::get_pad(int pad_id) const
{
    return pad_id >= 0 && pad_id < get_number_of_pads() ? &m_pads[pad_id] : nullptr;
}

DEV_PAD* DEV_PAD_INFO::get_pad(int pad_id)
{
    return const_cast<DEV_PAD*>(std::as_const(*this).get_pad(pad_id));
}

int DEV_PAD_INFO::get_pad_id_by_global_id(DEV_GLOBAL_ID gid) const
{
    // The lower bound is tested before subtracting, so the offset cannot fall below zero. Ids in a
    // gap between attached elements hold DEV_ILLEGAL_PAD_ID.
    return gid >= m_first_pad_gid && gid - m_first_pad_gid < m_pad_of_gid.size() ? m_pad_of_gid[gid - m_first_pad_gid]
                                                                                 : DEV_ILLEGAL_PAD_ID;
}

void DEV_PAD_INFO::attach_to_pad(DEV_GLOBAL_ID gid, int pad_id)
{
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    if (m_pad_of_gid.empty())
        m_first_pad_gid = gid;
    // Growing at the front moves the base too, so older entries keep their global ids: with
    // entries for 100 to 102, attaching 97 inserts three and makes 97 the base. Attaching 105 then
    // has offset 8 and resizes the table to 9. Attaching an element again replaces its pad.
    if (gid < m_first_pad_gid) {
        m_pad_of_gid.insert(m_pad_of_gid.begin(), m_first_pad_gid - gid, DEV_ILLEGAL_PAD_ID);
        m_first_pad_gid = gid;
    }
    if (gid - m_first_pad_gid >= m_pad_of_gid.size())
        m_pad_of_gid.resize(gid - m_first_pad_gid + 1, DEV_ILLEGAL_PAD_ID);
    m_pad_of_gid[gid - m_first_pad_gid] = pad_id;
}

std::vector<DEV_IO_STANDARD_ENUM> DEV_PAD_INFO::get_io_standard_enums() const
{
    std::vector<DEV_IO_STANDARD_ENUM> standards;
    for (const DEV_IO_STANDARD_DESC& description : *m_standards)
        standards.push_back(description.get_io_standard_enum());
    return standards;
}

std::vector<const DEV_IO_STANDARD_DESC*> DEV_PAD_INFO::get_io_standard_descs() const
{
    return addresses_of(*m_standards);
}

const DEV_IO_STANDARD_DESC* DEV_PAD_INFO::get_default_desc_for_io_standard(DEV_IO_STANDARD_ENUM standard) const
{
    return find_standard(*m_standards, standard);
}

DEV_IO_STANDARD_ENUM DEV_PAD_INFO::get_default_io_standard_enum() const
{
    return static_cast<DEV_IO_STANDARD_ENUM>(
        get_int_data_or(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD, DEV_IO_STANDARD_INVALID));
}

std::vector<const DEV_IO_RULE*> DEV_PAD_INFO::get_io_rules() const
{
    return addresses_of(m_rules);
}

DEV_PAD& DEV_PAD_INFO::add_pad(DEV_GLOBAL_ID gid)
{
    // The count is taken before the pad is appended, so it equals the new pad's index.
    DEV_PAD& pad = m_pads.emplace_back(get_number_of_pads(), m_standards);
    if (gid != DEV_ILLEGAL_GLOBAL_ID) {
        pad.set_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID, static_cast<int>(gid));
        attach_to_pad(gid, pad.get_id());
    }
    return pad;
}

DEV_IO_STANDARD_DESC& DEV_PAD_INFO::describe_io_standard(DEV_IO_STANDARD_ENUM standard)
{
    DEV_IO_STANDARD_DESC* description = find_standard(*m_standards, standard);
    // Searching first keeps one description per standard.
    return description ? *description : m_standards->emplace_back(standard);
}
