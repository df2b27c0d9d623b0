#pragma once
// Named flag fields of JBIG2 segment data. Each subclass unpacks one flag
// word (bit 0 least significant) into named integer entries.

#include <cstdint>
#include <map>
#include <string>

class Flags {
public:
    virtual ~Flags() = default;
    // The integer of the named entry; 0 when the word had no such entry.
    int GetValue(const char* name) const;

protected:
    void Set(const char* name, std::uint32_t word, int shift, int bits);
    std::map<std::string, int> m_values;
};

class PageInformationFlags : public Flags {
public:
    void Parse(std::uint32_t word);
};

class RegionFlags : public Flags {
public:
    void Parse(std::uint32_t word);
};

class GenericRegionFlags : public Flags {
public:
    void Parse(std::uint32_t word);
};

class RefinementRegionFlags : public Flags {
public:
    void Parse(std::uint32_t word);
};

class PatternDictionaryFlags : public Flags {
public:
    void Parse(std::uint32_t word);
};

class HalftoneRegionFlags : public Flags {
public:
    void Parse(std::uint32_t word);
};

class TextRegionFlags : public Flags {
public:
    // SB_DS_OFFSET is stored as its signed value (-16 .. 15).
    void Parse(std::uint32_t word);
};

class TextRegionHuffmanFlags : public Flags {
public:
    void Parse(std::uint32_t word);
};

class SymbolDictionaryFlags : public Flags {
public:
    void Parse(std::uint32_t word);
};
