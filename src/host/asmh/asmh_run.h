#pragma once

#include "comp/h/asmcc_arch_group_export.h"
#include "comp/h/asmcc_bitfield_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "host/asmh/asmh_chip_model.h"
#include "host/asmh/asmh_routing_in_use.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"

#include <functional>

// When a model sees the atoms.
enum class ASMH_VISIT {
    // In a phase of its own, so that it is complete when the first writer asks.
    BEFORE_WRITERS,
    // In the writers' phase, each time just ahead of them.
    WITH_WRITERS,
};

// One assembly of the facade's chip entry for the current device. The services of ASM_MODEL are registered for as long
// as the object lives, so only one exists at a time. Add the models first, then the writers, and then visit once.
class ASMH_RUN {
public:
    // A plug-in's search for arch groups: a new writer, or null for a group that it does not know.
    using FACTORY =
        std::function<ASM_ARCH_GROUP*(const ASMDB_ARCH_GROUP_BASE*, const CDB_CHIP_DB_ENTRY*, const FIO_PATH*)>;

    ASMH_RUN(CMP_FACADE& facade, const ASMDB_DIE& die);
    ~ASMH_RUN();
    ASMH_RUN(const ASMH_RUN&) = delete;
    ASMH_RUN& operator=(const ASMH_RUN&) = delete;

    const ASMDB_DIE& get_die() const { return m_die; }
    ASM_BITFIELD& get_image() { return m_image; }

    // Models are visited in the order in which they were added, and deleted in the opposite one.
    template <class MODEL>
    MODEL* add_model(std::unique_ptr<MODEL> model, ASMH_VISIT visit = ASMH_VISIT::BEFORE_WRITERS)
    {
        MODEL* added = model.get();
        (visit == ASMH_VISIT::BEFORE_WRITERS ? m_modelling_phase : m_writing_phase).push_back(added);
        m_models.push_back(std::move(model));
        return added;
    }
    // Offers the factory every arch group that has no writer yet.
    void add_writers(const FACTORY& factory);
    // Null when no factory has taken the group.
    ASM_ARCH_GROUP* get_writer(const ASMDB_ARCH_GROUP_BASE* group) const;
    // What the check of the fit found of the routing's elements in use, for the writers that take it; empty until then.
    void take_routing_in_use(ASMH_ROUTING_IN_USE in_use) { m_routing_in_use = std::move(in_use); }
    const ASMH_ROUTING_IN_USE& get_routing_in_use() const { return m_routing_in_use; }

    // Shows the placed atoms and the routing to the models and then to the writers, and lands their bits in the image.
    void visit();
    // The images of the subspace czar, if one has been registered: a section for each area of each subspace.
    std::vector<PGMIO_SECTION> get_subspace_sections() const;

private:
    void register_services(CMP_FACADE& facade);
    void unregister_services();
    void run_phase(const std::vector<ASM_MODEL*>& models);
    void visit_atoms(const std::vector<ASM_MODEL*>& models);
    void land_streams();

    const ASMDB_DIE& m_die;
    DEV_FAMILY_MANAGER m_family_manager;
    DEV_PART_MANAGER m_part_manager;
    ASM_DDB_PROXY m_ddb_proxy;
    ASM_BITFIELD m_image;
    std::unique_ptr<ASMH_CHIP_MODEL> m_chip_model;
    std::vector<std::unique_ptr<ASM_MODEL>> m_models;
    std::vector<std::unique_ptr<ASM_ARCH_GROUP>> m_writers; // one slot for each arch group of the die
    std::vector<ASM_MODEL*> m_modelling_phase;
    std::vector<ASM_MODEL*> m_writing_phase;
    std::unordered_map<const ASM_MODEL*, ASMDB_ARCH_GROUP_BLOCK_TYPE> m_writer_block_types; // of each group's writer
    ASMDB_SETTING_STREAMS m_streams;
    ASMH_ROUTING_IN_USE m_routing_in_use;
};
