// Path patterns for the print command: literal characters and tokens, "~I" a decimal number, "~S" the characters up
// to the next "/", "~A" all that remain. A pattern matches only a path that it consumes whole; a set runs the action
// of the first pattern that matches, or its no-match action.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

class ASM2_IMATCH {
public:
    virtual ~ASM2_IMATCH() = default;
};

// What a match captured: capture i is string i and integer i; a string capture has the integer -1, an integer
// capture the empty string.
class ASM2_MATCH : public ASM2_IMATCH {
public:
    int get_length() const { return m_length; }
    void set_length(int length) { m_length = length; }
    const std::vector<std::string>& get_strings() const { return m_strings; }
    const std::vector<int>& get_integers() const { return m_integers; }
    void add_string(std::string text);
    void add_integer(int value);
    // No match and no captures.
    void reset();

private:
    int m_length = -1; // the number of path characters matched; -1 for none
    std::vector<std::string> m_strings;
    std::vector<int> m_integers;
};

class ASM2_IACTION {
public:
    virtual ~ASM2_IACTION() = default;
    virtual void execute(const ASM2_MATCH& match) = 0;
};

// The path's remaining characters.
struct ASM2_PATH_CURSOR {
    std::string_view rest;
    size_t consumed = 0;

    void advance(size_t count)
    {
        rest.remove_prefix(count);
        consumed += count;
    }
};

class ASM2_ITOKENIZER {
public:
    virtual ~ASM2_ITOKENIZER() = default;
    virtual char tokenizer_code() const = 0;
    // Consumes and captures, or answers false, sets the record's length to -1 and captures nothing.
    virtual bool scan(ASM2_PATH_CURSOR& cursor, ASM2_MATCH& match) const = 0;
};

class ASM2_TOKENIZER_INTEGER : public ASM2_ITOKENIZER {
public:
    char tokenizer_code() const override { return 'I'; }
    bool scan(ASM2_PATH_CURSOR& cursor, ASM2_MATCH& match) const override;
};

class ASM2_TOKENIZER_ALL : public ASM2_ITOKENIZER {
public:
    char tokenizer_code() const override { return 'A'; }
    bool scan(ASM2_PATH_CURSOR& cursor, ASM2_MATCH& match) const override;
};

class ASM2_TOKENIZER_ALL_BUT_SLASH : public ASM2_ITOKENIZER {
public:
    char tokenizer_code() const override { return 'S'; }
    bool scan(ASM2_PATH_CURSOR& cursor, ASM2_MATCH& match) const override;
};

class ASM2_IPATTERN;

class ASM2_ITOKENIZER_MAP {
public:
    virtual ~ASM2_ITOKENIZER_MAP() = default;
    // Fills the pattern's record, which the caller has reset.
    virtual ASM2_MATCH& match_pattern(std::string_view path, ASM2_IPATTERN& pattern) const = 0;
};

class ASM2_TOKENIZER_MAP : public ASM2_ITOKENIZER_MAP {
public:
    // Replaces a tokenizer of the same code.
    void add_tokenizer(const ASM2_ITOKENIZER& tokenizer) { m_tokenizers[tokenizer.tokenizer_code()] = &tokenizer; }
    // A pattern with a tilde at its end, or with a code that the map lacks, is the internal error "Illegal Pattern".
    ASM2_MATCH& match_pattern(std::string_view path, ASM2_IPATTERN& pattern) const override;

private:
    std::map<char, const ASM2_ITOKENIZER*> m_tokenizers;
};

// The map of the three tokenizers.
class ASM2_DTOKENIZER_MAP : public ASM2_TOKENIZER_MAP {
public:
    ASM2_DTOKENIZER_MAP();

private:
    ASM2_TOKENIZER_INTEGER m_integer;
    ASM2_TOKENIZER_ALL m_all;
    ASM2_TOKENIZER_ALL_BUT_SLASH m_all_but_slash;
};

class ASM2_IPATTERN {
public:
    virtual ~ASM2_IPATTERN() = default;
    virtual const std::string& pattern_text() const = 0;
    virtual ASM2_MATCH& match_record() = 0;
};

class ASM2_PATTERN : public ASM2_IPATTERN {
public:
    ASM2_PATTERN(std::string text, ASM2_IACTION* action, const ASM2_ITOKENIZER_MAP& tokenizers)
        : m_text(std::move(text)), m_action(action), m_tokenizers(&tokenizers)
    {}

    const std::string& pattern_text() const override { return m_text; }
    ASM2_MATCH& match_record() override { return m_match; }
    ASM2_IACTION* get_action() const { return m_action; }
    // Resets the record and matches the path.
    const ASM2_MATCH& match(std::string_view path);

private:
    ASM2_MATCH m_match; // reused by every match
    std::string m_text;
    ASM2_IACTION* m_action;
    const ASM2_ITOKENIZER_MAP* m_tokenizers;
};

class ASM2_IPATTERN_SET {
public:
    virtual ~ASM2_IPATTERN_SET() = default;
    virtual void add_pattern(const std::string& text, ASM2_IACTION* action) = 0;
    virtual void set_no_match_action(ASM2_IACTION* action) = 0;
    // True when a pattern matched and its action ran.
    virtual bool match_path(std::string_view path) = 0;
};

// The actions belong to whoever added them.
class ASM2_PATTERN_SET : public ASM2_IPATTERN_SET {
public:
    void add_pattern(const std::string& text, ASM2_IACTION* action) override;
    void set_no_match_action(ASM2_IACTION* action) override { m_no_match_action = action; }
    bool match_path(std::string_view path) override;

private:
    ASM2_IACTION* m_no_match_action = nullptr;
    std::vector<ASM2_PATTERN> m_patterns;
};

ASM2_PATTERN_SET* asm2_create_pattern_set();
