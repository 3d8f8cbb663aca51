// The scripting state behind ::palvor::asm2 and the host's scripting calls: the device type that is open, the
// assembler instance made for it, the opened devices and the printer of paths.
#pragma once

#include "comp/asm2/asm2_interfaces.h"

#include <memory>
#include <string>
#include <vector>

class ASM2_IURL_PRINTER;

class ASM2_ISTATE : public ASM2_ISCRIPTING0 {
public:
    // Closes everything and forgets the device type.
    virtual void reset() = 0;
    virtual void set_flag(bool flag) = 0;
    // Null before the first device is opened.
    virtual ASM2_IINSTANCE* get_instance() = 0;
    virtual ASM2_ITYPE_DEVICE* get_type_device() = 0;
    // Null for a closed index; an index beyond the list is an internal error.
    virtual ASM2_IDEVICE* get_device(int index) = 0;
};

class ASM2_STATE : public ASM2_ISTATE {
public:
    ASM2_STATE();
    ~ASM2_STATE() override;

    int open_device(const std::string& device_name) override;
    // Every programming file is opened as a device "brindle5".
    int open_sof(const std::string& path) override;
    int open_project(const ASM2_IPROJECT_DATA& project) override;
    // Without project data there is nothing to assemble: an internal error.
    int open_project() override;
    void print(std::ostream& stream, const std::string& path) override;
    void write_sof(int index, const std::string& path) override;
    void close(int index) override;

    void reset() override;
    void set_flag(bool flag) override { m_flag = flag; }
    ASM2_IINSTANCE* get_instance() override { return m_instance.get(); }
    ASM2_ITYPE_DEVICE* get_type_device() override { return m_type_device.get(); }
    ASM2_IDEVICE* get_device(int index) override;

    size_t get_num_devices() const { return m_devices.size(); }

private:
    void check_index(int index) const;

    bool m_flag = false;
    std::string m_device_name;
    // The type outlives its devices, and the converter its instance.
    std::unique_ptr<ASM2_ITYPE_DEVICE> m_type_device;
    std::unique_ptr<ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS> m_converter;
    std::unique_ptr<ASM2_IINSTANCE> m_instance;
    std::vector<std::unique_ptr<ASM2_IDEVICE>> m_devices;
    std::unique_ptr<ASM2_IURL_PRINTER> m_printer;
};
