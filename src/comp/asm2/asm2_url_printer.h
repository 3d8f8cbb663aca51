// The print command's paths: /devices... shows the device types that the registry knows, /sof/<index>... the bits of
// the opened devices. Each path pattern is a row of a table: its pattern, its action and its help line.
#pragma once

#include "comp/asm2/asm2_pattern.h"

#include <memory>
#include <ostream>
#include <string>

// Declarations are enough, as this header uses these types only by reference or pointer. The
// source file includes what it needs to look inside them.
class ASM2_ISTATE;
class ASMM_DEVICE_OBJECT;
class ASMM_ITYPE_FACTORY;
class ASMM_ITYPE_FACTORY_REGISTRY;
struct ASMM_BLOCK_INSTANCE;
struct ASMM_BLOCK_TYPE;
struct ASMM_DEVICE_DESC;

class ASM2_IURL_PRINTER {
public:
    // Virtual because asm2_create_url_printer returns a new object through this interface, and
    // deleting it there has to reach the derived class.
    virtual ~ASM2_IURL_PRINTER() = default;
    // A path that fits no pattern still produces output: a message that quotes the path, followed
    // by the help text.
    virtual void print(std::ostream& stream, const std::string& path) = 0;
};

// The print operations.
class ASM2_IURL_PRINT {
public:
    // Names and indexes arrive as captured from the path, with no check in between, so an
    // implementation has to deal with unknown ones itself.
    virtual void print_devices() = 0;
    virtual void print_device(const std::string& device) = 0;
    virtual void print_device_blocks(const std::string& device) = 0;
    virtual void print_device_dimensions(const std::string& device) = 0;
    virtual void print_device_info(const std::string& device) = 0;
    virtual void print_block(const std::string& device, const std::string& block) = 0;
    virtual void print_block_attributes(const std::string& device, const std::string& block) = 0;
    virtual void print_block_bits(const std::string& device, const std::string& block) = 0;
    virtual void print_block_uids(const std::string& device, const std::string& block) = 0;
    virtual void print_sof(int index) = 0;
    virtual void print_sof_uid(int index, const std::string& uid) = 0;
    virtual void print_sof_uid_attributes(int index, const std::string& uid) = 0;
    virtual void print_sof_uid_bits(int index, const std::string& uid) = 0;
    virtual void print_sof_uid_block(int index, const std::string& uid) = 0;
    virtual void print_sof_uid_attribute(int index, const std::string& uid, const std::string& attribute) = 0;
    virtual void print_sof_uid_bit(int index, const std::string& uid, const std::string& bit) = 0;
    virtual void print_no_match() = 0;

protected:
    // Protected and not virtual: the actions only borrow the object, and code outside cannot
    // delete it through this interface.
    ~ASM2_IURL_PRINT() = default;
};

// Answers the operations from the state and the type registry. Construction alone does not make it
// ready: set_help_text and begin each fill in a pointer that starts out null.
class ASM2_URL_PRINT : public ASM2_IURL_PRINT {
public:
    explicit ASM2_URL_PRINT(ASM2_ISTATE& state);

    void begin(std::ostream& stream, const std::string& path);
    // Keeps the pointer, so the string must live as long as it may be printed. ASM2_URL_PRINTER
    // passes its own member.
    void set_help_text(const std::string* help) { m_help = help; }

    void print_devices() override;
    void print_device(const std::string& device) override;
    void print_device_blocks(const std::string& device) override;
    void print_device_dimensions(const std::string& device) override;
    void print_device_info(const std::string& device) override;
    void print_block(const std::string& device, const std::string& block) override;
    void print_block_attributes(const std::string& device, const std::string& block) override;
    void print_block_bits(const std::string& device, const std::string& block) override;
    void print_block_uids(const std::string& device, const std::string& block) override;
    void print_sof(int index) override;
    void print_sof_uid(int index, const std::string& uid) override;
    void print_sof_uid_attributes(int index, const std::string& uid) override;
    void print_sof_uid_bits(int index, const std::string& uid) override;
    void print_sof_uid_block(int index, const std::string& uid) override;
    void print_sof_uid_attribute(int index, const std::string& uid, const std::string& attribute) override;
    void print_sof_uid_bit(int index, const std::string& uid, const std::string& bit) override;
    void print_no_match() override;

private:
    // Declared here and defined in the source file, which is enough for the signatures below.
    struct SOF_BLOCK;

    // Asserts that the name is a device. factory is an optional output and may be null.
    const ASMM_DEVICE_DESC& device_of(const std::string& name, const ASMM_ITYPE_FACTORY** factory = nullptr);
    const ASMM_BLOCK_TYPE& block_type_of(const ASMM_ITYPE_FACTORY& factory, const std::string& name) const;
    ASMM_DEVICE_OBJECT& asm_device_of(int index) const;
    SOF_BLOCK sof_block_of(int index, const std::string& uid) const;
    uint32_t bit_of(const SOF_BLOCK& block, const std::string& name) const;
    void print_bit_value(const SOF_BLOCK& block, uint32_t bit);
    void print_info(const ASMM_ITYPE_FACTORY& factory, const ASMM_DEVICE_DESC& device);
    void print_dimensions(const ASMM_DEVICE_DESC& device);
    void print_block_list(const ASMM_ITYPE_FACTORY& factory);

    ASM2_ISTATE& m_state;
    // A pointer and not a reference, because each print call may bring another stream.
    std::ostream* m_stream = nullptr;
    ASMM_ITYPE_FACTORY_REGISTRY& m_registry;
    const std::string* m_help = nullptr;
    std::string m_path;
};

// The action of each path, and the one of a path that matches none. Each runs one print operation on the target,
// which the printer sets before it matches a path.
struct ASM2_URL_ACTIONS {
    using OPERATION = void (*)(ASM2_IURL_PRINT& print, const ASM2_MATCH& match);

    // One class serves all paths; what sets two actions apart is the function pointer given at
    // construction.
    class A : public ASM2_IACTION {
    public:
        A(ASM2_URL_ACTIONS& actions, OPERATION operation) : m_actions(actions), m_operation(operation) {}
        void execute(const ASM2_MATCH& match) override;

    private:
        ASM2_URL_ACTIONS& m_actions;
        OPERATION m_operation;
    };

    ASM2_URL_ACTIONS();
    // Each action holds a reference to the struct it sits in. The actions of a copy would still
    // refer to the original and read its target, so copying is ruled out.
    ASM2_URL_ACTIONS(const ASM2_URL_ACTIONS&) = delete;
    ASM2_URL_ACTIONS& operator=(const ASM2_URL_ACTIONS&) = delete;

    ASM2_IURL_PRINT* target = nullptr;
    // NM has no row in the table of patterns; the printer registers it separately as the no-match
    // action.
    A A1, A2_1, A2_2, A2_3, A2_4, A3_1, A3_2, A3_3, A3_4, A4, A6, A7, A8, A9, A10, A11, NM;
};

// Owns the parts and ties them together by address: the patterns point into m_actions, the target
// is m_print, and m_print points to m_help. The deleted copy of m_actions also keeps a printer
// from being copied or moved, which would leave those addresses on the old object.
class ASM2_URL_PRINTER : public ASM2_IURL_PRINTER {
public:
    explicit ASM2_URL_PRINTER(ASM2_ISTATE& state);
    ~ASM2_URL_PRINTER() override;

    // Stores stream, path and target in members for the length of the call, so one printer must
    // not run two prints at the same time.
    void print(std::ostream& stream, const std::string& path) override;
    const std::string& get_help_text() const { return m_help; }

private:
    ASM2_URL_PRINT m_print;
    std::unique_ptr<ASM2_IPATTERN_SET> m_patterns;
    ASM2_URL_ACTIONS m_actions;
    std::string m_help;
};

ASM2_IURL_PRINTER* asm2_create_url_printer(ASM2_ISTATE& state);
