// Requests for small changes to a fitted netlist, which the family fitter carries out. A directive owns none of the
// atoms, terminals and routing nodes that it names; whoever processes it fills its results.
#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/netlist/cdb_types.h"

#include <array>
#include <memory>
#include <vector>

class FITCC_ENV;
class FITCC_POST_FIT_DIRECTIVE;

// Holds the directives by kind, each kind in the order of insertion, until they are processed and cleared.
class FITCC_POST_FIT_DIRECTIVES_CACHE {
public:
    enum DIRECTIVE_TYPE : int {
        WIRE_LUT,
        LCELL_INSERTION,
        LOGIC_DUPLICATION,
        INTRA_ALE_DUPLICATION,
        INTRA_HALF_ALE_DUPLICATION,
        BUFFER_INSERTION,
        NUM_DIRECTIVE_TYPES
    };
    using DIRECTIVE_LIST = std::vector<std::unique_ptr<FITCC_POST_FIT_DIRECTIVE>>;

    explicit FITCC_POST_FIT_DIRECTIVES_CACHE(const FITCC_ENV* env);

    void insert_directive(std::unique_ptr<FITCC_POST_FIT_DIRECTIVE> directive);
    DIRECTIVE_LIST& get_directive_list(DIRECTIVE_TYPE type) { return m_directives[checked(type)]; }
    const DIRECTIVE_LIST& get_directive_list(DIRECTIVE_TYPE type) const { return m_directives[checked(type)]; }
    bool has_unprocessed_directives() const;
    void clear_directives(DIRECTIVE_TYPE type) { get_directive_list(type) = DIRECTIVE_LIST(); }
    void clear_directives() { m_directives = {}; }

private:
    static DIRECTIVE_TYPE checked(DIRECTIVE_TYPE type);

    std::array<DIRECTIVE_LIST, NUM_DIRECTIVE_TYPES> m_directives;
};

class FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE;
class FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE;
class FITCC_POST_FIT_INTRA_HALF_ALE_DUPLICATION_DIRECTIVE;
class FITCC_POST_FIT_LCELL_INSERTION_DIRECTIVE;
class FITCC_POST_FIT_LOGIC_DUPLICATION_DIRECTIVE;
class FITCC_POST_FIT_WIRE_LUT_DIRECTIVE;

class FITCC_POST_FIT_DIRECTIVE {
public:
    using CACHE = FITCC_POST_FIT_DIRECTIVES_CACHE;

    virtual ~FITCC_POST_FIT_DIRECTIVE() = default;
    virtual CACHE::DIRECTIVE_TYPE get_type() const = 0;

    // Each is null for a directive of another kind.
    FITCC_POST_FIT_WIRE_LUT_DIRECTIVE* cast_to_wire_lut_directive();
    const FITCC_POST_FIT_WIRE_LUT_DIRECTIVE* cast_to_wire_lut_directive() const;
    FITCC_POST_FIT_LCELL_INSERTION_DIRECTIVE* cast_to_lcell_insertion_directive();
    const FITCC_POST_FIT_LCELL_INSERTION_DIRECTIVE* cast_to_lcell_insertion_directive() const;
    FITCC_POST_FIT_LOGIC_DUPLICATION_DIRECTIVE* cast_to_logic_duplication_directive();
    const FITCC_POST_FIT_LOGIC_DUPLICATION_DIRECTIVE* cast_to_logic_duplication_directive() const;
    FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE* cast_to_intra_ale_duplication_directive();
    const FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE* cast_to_intra_ale_duplication_directive() const;
    FITCC_POST_FIT_INTRA_HALF_ALE_DUPLICATION_DIRECTIVE* cast_to_intra_half_ale_duplication_directive();
    const FITCC_POST_FIT_INTRA_HALF_ALE_DUPLICATION_DIRECTIVE* cast_to_intra_half_ale_duplication_directive() const;
    FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE* cast_to_buffer_insertion_directive();
    const FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE* cast_to_buffer_insertion_directive() const;

protected:
    FITCC_POST_FIT_DIRECTIVE() = default;
};

// A look-up table that passes a signal through to an input of the atom.
class FITCC_POST_FIT_WIRE_LUT_DIRECTIVE final : public FITCC_POST_FIT_DIRECTIVE {
public:
    FITCC_POST_FIT_WIRE_LUT_DIRECTIVE(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, int sub_location,
                                      CDB_ATOM_NODE* second_atom);
    CACHE::DIRECTIVE_TYPE get_type() const override { return CACHE::WIRE_LUT; }

    CDB_ATOM_NODE* m_atom;
    CDB_ATOM_NODE* m_second_atom; // may be null
    DB_INPUT_PORT_TYPE m_iport;
    int m_sub_location;
    CDB_ATOM_NODE* m_new_atom = nullptr;
};

// A logic cell between an output and one to four of its routing nodes.
class FITCC_POST_FIT_LCELL_INSERTION_DIRECTIVE final : public FITCC_POST_FIT_DIRECTIVE {
public:
    FITCC_POST_FIT_LCELL_INSERTION_DIRECTIVE(CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE iport, CDB_RE_NODE* re1,
                                             CDB_RE_NODE* re2, CDB_RE_NODE* re3, CDB_RE_NODE* re4, int sub_location);
    CACHE::DIRECTIVE_TYPE get_type() const override { return CACHE::LCELL_INSERTION; }

    CDB_ATOM_OTERM* m_oterm;
    std::vector<CDB_RE_NODE*> m_re_nodes;
    DB_INPUT_PORT_TYPE m_iport;
    int m_sub_location;
};

// A copy of the logic behind an output, for one to four of its routing nodes.
class FITCC_POST_FIT_LOGIC_DUPLICATION_DIRECTIVE final : public FITCC_POST_FIT_DIRECTIVE {
public:
    FITCC_POST_FIT_LOGIC_DUPLICATION_DIRECTIVE(CDB_ATOM_OTERM* oterm, CDB_RE_NODE* re1, CDB_RE_NODE* re2,
                                               CDB_RE_NODE* re3, CDB_RE_NODE* re4, bool family_option);
    CACHE::DIRECTIVE_TYPE get_type() const override { return CACHE::LOGIC_DUPLICATION; }

    CDB_ATOM_OTERM* m_oterm;
    std::vector<CDB_RE_NODE*> m_re_nodes;
    bool m_family_option;
};

// Copies of a look-up table, a register or both inside their logic element.
class FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE final : public FITCC_POST_FIT_DIRECTIVE {
public:
    FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE() = default;
    FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE(CDB_ATOM_NODE* comb_atom, CDB_ATOM_NODE* ff_atom);
    CACHE::DIRECTIVE_TYPE get_type() const override { return CACHE::INTRA_ALE_DUPLICATION; }

    CDB_ATOM_NODE* m_comb_atom = nullptr;
    CDB_ATOM_NODE* m_ff_atom = nullptr;
    // Set by the execution.
    CDB_ATOM_NODE* m_duplicated_comb_atom = nullptr;
    CDB_ATOM_NODE* m_duplicated_ff_atom = nullptr;
};

// A copy of a register inside its half of a logic element.
class FITCC_POST_FIT_INTRA_HALF_ALE_DUPLICATION_DIRECTIVE final : public FITCC_POST_FIT_DIRECTIVE {
public:
    FITCC_POST_FIT_INTRA_HALF_ALE_DUPLICATION_DIRECTIVE() = default;
    explicit FITCC_POST_FIT_INTRA_HALF_ALE_DUPLICATION_DIRECTIVE(CDB_ATOM_NODE* ff_atom);
    CACHE::DIRECTIVE_TYPE get_type() const override { return CACHE::INTRA_HALF_ALE_DUPLICATION; }

    CDB_ATOM_NODE* m_ff_atom = nullptr;
    CDB_ATOM_NODE* m_new_ff_atom = nullptr;
};

// A buffer cell of a structured ASIC after the first routing node of an output.
class FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE final : public FITCC_POST_FIT_DIRECTIVE {
public:
    FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE(int cl_id, std::uint32_t gid, CDB_ATOM_OTERM* oterm,
                                              CDB_RE_NODE* first_re);
    CACHE::DIRECTIVE_TYPE get_type() const override { return CACHE::BUFFER_INSERTION; }

    // The first routing node must drive it.
    void add_buffered_fanout(CDB_RE_NODE* fanout);

    int m_cl_id;
    std::uint32_t m_gid;
    CDB_ATOM_OTERM* m_oterm;
    CDB_RE_NODE* m_first_re;
    std::vector<CDB_RE_NODE*> m_buffered_fanouts;
};
