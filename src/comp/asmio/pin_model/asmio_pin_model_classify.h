// The classification of atoms into usages. Each answers ASMIO_USAGE_END for an atom that no rule claims.
#pragma once

#include "comp/asmio/asmio_usage.h"
#include "comp/asmio/asmio_util.h"

// An atom with the facts about its place.
struct ASMIO_PLACED_ATOM {
    explicit ASMIO_PLACED_ATOM(const CDB_ATOM_NODE* placed)
        : atom(placed), element(placed->get_location_element()), phys_impl(asmio_get_phys_impl(placed))
    {}

    // Each is an internal error that names what was expected.
    void require_element(DEV_ELEMENT_ENUM expected) const;
    void require_phys_impl(DEV_PHYS_IMPL_ENUM expected = DEV_PHYS_IMPL_DEFAULT) const;
    void require_mode(DEV_PHYS_IMPL_ENUM expected) const;

    const CDB_ATOM_NODE* atom;
    DEV_ELEMENT_ENUM element;
    DEV_PHYS_IMPL_ENUM phys_impl;
};

// For the kinds of atom that have one place and one usage.
ASMIO_IO_USAGE_ENUM asmio_classify_by_kind(const ASMIO_PLACED_ATOM& placed, bool any_phys_impl = false);

ASMIO_IO_USAGE_ENUM get_io_type_for_halvernv(const ASMIO_PLACED_ATOM& placed);
ASMIO_IO_USAGE_ENUM get_io_type_for_obrelv(const ASMIO_PLACED_ATOM& placed);
