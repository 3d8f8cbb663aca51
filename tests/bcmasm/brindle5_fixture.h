// The sample device brindle5 and a project of configured blocks on it.
#pragma once

#include "comp/asm2/asm2_interfaces.h"
#include "comp/asm2/asm2_state.h"
#include "platform/base/environment.h"
#include "platform/dbcm/dbcm_chip.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// The scripting state is the process's. A test program runs many tests in one process, and each test starts from an
// empty state, as a new run of the tool would.
class FRESH_SCRIPTING_STATE : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { static_cast<ASM2_STATE&>(bcmasm_get_iscripting0()).reset(); }
};
inline const bool k_fresh_scripting_state = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FRESH_SCRIPTING_STATE);
    return true;
}();

inline ASM2_STATE& bcmasm_test_state()
{
    return static_cast<ASM2_STATE&>(bcmasm_get_iscripting0());
}

inline void register_brindle5()
{
    asm_type_registry_get_type_factory_registry().register_type_factory(
        "brindle5", gen_get_device_db_fullpath() + "assembler/brindle/ddb_brindle5_asmm");
}

// The intent of the logic block: a mode (symbolic) and a look-up mask (a bit vector).
inline std::shared_ptr<DBCM_INTENT> lab_intent()
{
    auto intent = std::make_shared<DBCM_INTENT>();
    intent->add_attribute("lut__mode", {DBCM_ATTRIBUTE::CUSTOM, BCM_SYMBOL::intern("LUT_MODE__NORMAL")});
    intent->add_attribute("lut_mask", {.kind = DBCM_ATTRIBUTE::DIRECT, .width = 4});
    return intent;
}

class BRINDLE5_PROJECT : public ASM2_IPROJECT_DATA {
public:
    BRINDLE5_PROJECT() { register_brindle5(); }

    // A top-level logic block at (x, y, 0); its values are set by the caller.
    DBCM_INSTANCE& add_lab(const std::string& uid, int x, int y,
                           std::shared_ptr<const DBCM_INTENT> intent = lab_intent())
    {
        const BCM_HPATH path({BCM_SYMBOL::intern(uid)});
        chip.get_device().add_top_level_instance(path, {BCM_SYMBOL::intern("la_lab"), uid}, {x, y, 0});
        return chip.add_instance(path, DBCM_INSTANCE(BCM_SYMBOL::intern("la_lab"), std::move(intent)));
    }

    // A port of the block that meets the routing multiplexer of the sample device.
    void add_routed_port(const std::string& uid, uint32_t port, const std::string& signal, std::optional<bool> bit)
    {
        const BCM_HPATH path({BCM_SYMBOL::intern(uid)});
        chip.get_device().add_port(port, {path, "datain", "re_mux_x1_y1", signal});
        if (bit)
            chip.edit_rpi(path).set_rpi_bit(port, *bit);
    }

    std::string get_device_name() const override { return "brindle5"; }
    const DBCM_CHIP& get_bcm_chip() const override { return chip; }
    const DBCM_DEVICE& get_bcm_device() const override { return chip.get_device(); }
    const char* get_output_file_name() const override { return output.empty() ? nullptr : output.c_str(); }

    DBCM_CHIP chip;
    std::string output;
};

// Bit k of the image is bit 7 - k % 8 of byte k / 8.
inline bool image_bit(const uint8_t* bytes, uint32_t address)
{
    return (bytes[address / 8] >> (7 - address % 8) & 1) != 0;
}
