#include "comp/asm2/asm2_state.h"

#include "comp/asm2/asm2_url_printer.h"
#include "platform/base/internal_error.h"

namespace {

// Programming files do not say which device they configure; this assembler knows one.
constexpr const char* k_sof_device_name = "brindle5";
constexpr const char* k_part_name = "part_name";

ZASM_ACCESSOR_PROXY* s_accessor = nullptr;

} // namespace

ASM2_STATE::ASM2_STATE() : m_printer(asm2_create_url_printer(*this)) {}

// A device's assembler object comes from the instance, so the devices go first.
ASM2_STATE::~ASM2_STATE()
{
    m_printer.reset();
    m_devices.clear();
    m_instance.reset();
}

int ASM2_STATE::open_device(const std::string& device_name)
{
    if (!m_instance) {
        const ASMM_ITYPE_FACTORY& factory = asm_type_registry_get_type_factory_registry().get_type_factory(device_name);
        m_converter.reset(bcmasm_create_bcm2bits());
        m_instance.reset(bcmasm_create_iinstance(factory, *m_converter));
        m_device_name = device_name;
        m_type_device.reset(asm2_create_type_device(k_part_name, device_name.c_str()));
    } else if (device_name != m_device_name) {
        INTERNAL_ERROR_FMT("Incompatible devices {} and {}", device_name, m_device_name);
    }
    m_devices.emplace_back(m_type_device->create_device());
    return static_cast<int>(m_devices.size()) - 1;
}

int ASM2_STATE::open_sof(const std::string& path)
{
    const int index = open_device(k_sof_device_name);
    m_devices[index]->read_sof(FIO_PATH(path));
    return index;
}

int ASM2_STATE::open_project(const ASM2_IPROJECT_DATA& project)
{
    const int index = open_device(project.get_device_name());
    m_instance->assemble(project, *m_devices[index]);
    if (const char* output = project.get_output_file_name())
        m_devices[index]->write_sof(FIO_PATH(output));
    return index;
}

int ASM2_STATE::open_project()
{
    INTERNAL_ERROR("A project must be given to open_project");
}

void ASM2_STATE::print(std::ostream& stream, const std::string& path)
{
    m_printer->print(stream, path);
}

void ASM2_STATE::check_index(int index) const
{
    INTERNAL_ASSERT_TEXT(index >= 0 && static_cast<size_t>(index) < m_devices.size(),
                         fmt::format("Device index {} is out of range", index));
}

ASM2_IDEVICE* ASM2_STATE::get_device(int index)
{
    check_index(index);
    return m_devices[index].get();
}

void ASM2_STATE::write_sof(int index, const std::string& path)
{
    ASM2_IDEVICE* device = get_device(index);
    INTERNAL_ASSERT_TEXT(device != nullptr, "device != NULL");
    device->write_sof(FIO_PATH(path));
}

void ASM2_STATE::close(int index)
{
    check_index(index);
    m_devices[index].reset();
}

void ASM2_STATE::reset()
{
    m_devices.clear();
    m_devices.shrink_to_fit();
    m_instance.reset();
    m_flag = false;
    m_device_name.clear();
    m_type_device.reset();
    m_converter.reset();
}

ASM2_ISCRIPTING0& bcmasm_get_iscripting0()
{
    static ASM2_STATE s_state;
    return s_state;
}

ZASM_ACCESSOR_PROXY* set_and_get_asm2_zasm_accessor(ZASM_ACCESSOR_PROXY* proxy, bool set)
{
    if (set) {
        // Setting the stored proxy again keeps it.
        if (s_accessor != proxy)
            delete s_accessor;
        s_accessor = proxy;
    }
    return s_accessor;
}
