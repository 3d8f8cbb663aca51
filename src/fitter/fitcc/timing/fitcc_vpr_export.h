#pragma once

class FITCC_ENV;

// What an engine may ask of the timing analyser without holding the timing utility.
class FITCC_VPR_EXPORT {
public:
    explicit FITCC_VPR_EXPORT(FITCC_ENV* env) : m_env(env) {}

    void print_tan_critical_path_summary() const;

private:
    FITCC_ENV* m_env;
};
