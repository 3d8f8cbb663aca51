// The pad ring of a part: pads, I/O standards and I/O rules.
#pragma once

#include "platform/device/dev_data.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_current_strength.h"
#include "platform/ids/dev_io_rule.h"
#include "platform/ids/dev_io_standard.h"
#include "platform/ids/dev_pad_data.h"
#include "platform/ids/dev_voltage.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>

class DEV_IO_STANDARD_DESC : public DEV_BOOL_DATA<DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM>,
                             public DEV_INT_DATA<DEV_IO_STANDARD_DESC_INT_DATA_ENUM>,
                             public DEV_2D_INT_DATA<DEV_IO_STANDARD_DESC_2D_INT_DATA_ENUM> {
public:
    explicit DEV_IO_STANDARD_DESC(DEV_IO_STANDARD_ENUM standard) : m_standard(standard) {}

    DEV_IO_STANDARD_ENUM get_io_standard_enum() const { return m_standard; }
    // The standard's VCCIO; DEV_VOLTAGE_INVALID when it has none.
    DEV_VOLTAGE_ENUM get_voltage_enum() const;

    // The currents, in mA, that an output of that strength draws from VCC and sinks to ground.
    bool is_valid_current_enum(DEV_CURRENT_STRENGTH_ENUM strength) const { return m_currents.contains(strength); }
    int get_real_vcc_current(DEV_CURRENT_STRENGTH_ENUM strength) const { return m_currents.get(strength).first; }
    int get_real_gnd_current(DEV_CURRENT_STRENGTH_ENUM strength) const { return m_currents.get(strength).second; }
    void set_currents(DEV_CURRENT_STRENGTH_ENUM strength, int vcc, int gnd) { m_currents.set(strength, {vcc, gnd}); }

private:
    DEV_IO_STANDARD_ENUM m_standard;
    DEV_DATA_MAP<DEV_CURRENT_STRENGTH_ENUM, std::pair<int, int>> m_currents;
};

class DEV_IO_RULE : public DEV_INT_DATA<DEV_IO_RULE_INT_DATA_ENUM>,
                    public DEV_STRING_DATA<DEV_IO_RULE_STRING_DATA_ENUM> {
public:
    explicit DEV_IO_RULE(DEV_IO_RULE_ENUM rule) : m_rule(rule) {}
    DEV_IO_RULE_ENUM get_io_rule_enum() const { return m_rule; }

private:
    DEV_IO_RULE_ENUM m_rule;
};

// One past the highest id of a pad's flags.
constexpr std::size_t dev_pad_bool_room()
{
    constexpr int k_ids[] = {
#define ID(name, value) value,
#include "platform/ids/device/dev_pad_bool_data.def"
#undef ID
    };
    return static_cast<std::size_t>(*std::ranges::max_element(k_ids)) + 1;
}
using DEV_PAD_FLAGS = DEV_BOOL_BITS<DEV_PAD_BOOL_DATA_ENUM, dev_pad_bool_room()>;

class DEV_PAD : public DEV_PAD_FLAGS,
                public DEV_INT_DATA<DEV_PAD_INT_DATA_ENUM>,
                public DEV_STRING_DATA<DEV_PAD_STRING_DATA_ENUM> {
public:
    using STANDARDS = std::deque<DEV_IO_STANDARD_DESC>;

    DEV_PAD(int id, std::shared_ptr<const STANDARDS> standards) : m_id(id), m_standards(std::move(standards)) {}

    int get_id() const { return m_id; }
    // The pad's own block; DEV_ILLEGAL_GLOBAL_ID when it has none.
    DEV_GLOBAL_ID get_global_id() const;
    // Null when the device lacks the standard or this pad does not offer it.
    const DEV_IO_STANDARD_DESC* get_io_standard_desc_by_enum(DEV_IO_STANDARD_ENUM standard) const;
    void exclude_io_standard(DEV_IO_STANDARD_ENUM standard) { m_excluded.push_back(standard); }

private:
    int m_id;
    std::shared_ptr<const STANDARDS> m_standards;
    std::vector<DEV_IO_STANDARD_ENUM> m_excluded;
};

class DEV_PAD_INFO : public DEV_BOOL_DATA<DEV_PAD_INFO_BOOL_DATA_ENUM>,
                     public DEV_INT_DATA<DEV_PAD_INFO_INT_DATA_ENUM> {
public:
    int get_number_of_pads() const { return static_cast<int>(m_pads.size()); }
    // Null for an id that no pad has.
    const DEV_PAD* get_pad(int pad_id) const;
    DEV_PAD* get_pad(int pad_id);
    // Any global id inside an I/O (the pad, its buffers, registers and lines) leads to the I/O's pad.
    const DEV_PAD* get_pad_by_global_id(DEV_GLOBAL_ID gid) const { return get_pad(get_pad_id_by_global_id(gid)); }
    int get_pad_id_by_global_id(DEV_GLOBAL_ID gid) const;

    std::vector<DEV_IO_STANDARD_ENUM> get_io_standard_enums() const;
    std::vector<const DEV_IO_STANDARD_DESC*> get_io_standard_descs() const;
    // Null when the device lacks the standard.
    const DEV_IO_STANDARD_DESC* get_default_desc_for_io_standard(DEV_IO_STANDARD_ENUM standard) const;
    // DEV_IO_STANDARD_INVALID when none is given.
    DEV_IO_STANDARD_ENUM get_default_io_standard_enum() const;
    std::vector<const DEV_IO_RULE*> get_io_rules() const;

    // Adds a pad for the block `gid`, which may be illegal for a pad without a block.
    DEV_PAD& add_pad(DEV_GLOBAL_ID gid);
    // Makes a further element part of a pad's I/O.
    void attach_to_pad(DEV_GLOBAL_ID gid, int pad_id);
    // Finds the standard's description or appends an empty one.
    DEV_IO_STANDARD_DESC& describe_io_standard(DEV_IO_STANDARD_ENUM standard);
    DEV_IO_RULE& add_io_rule(DEV_IO_RULE_ENUM rule) { return m_rules.emplace_back(rule); }

private:
    std::deque<DEV_PAD> m_pads;
    // By global id, from the lowest one in an I/O up to the highest: the I/Os of a die lie together, after its core.
    std::vector<int> m_pad_of_gid;
    DEV_GLOBAL_ID m_first_pad_gid = 0;
    std::shared_ptr<DEV_PAD::STANDARDS> m_standards = std::make_shared<DEV_PAD::STANDARDS>();
    std::deque<DEV_IO_RULE> m_rules;
};
