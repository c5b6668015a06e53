#pragma once

// One stereo LV2 plug-in, instantiated and connected as a host would: its two audio inputs and
// outputs to the caller's buffers, every control input at its default unless set, control
// outputs and atom ports to buffers of their own.
#include "bench/peers/Lv2Host.h"

#include <lv2/atom/atom.h>

#include <cstdint>
#include <string>
#include <vector>

class Lv2Plugin
{
public:
    // error() tells why the plug-in cannot run (absent, refused to instantiate, a port no host
    // here connects); it is empty when it can.
    Lv2Plugin (Lv2Host& host, const char* uri);
    ~Lv2Plugin();
    Lv2Plugin (const Lv2Plugin&) = delete;
    Lv2Plugin& operator= (const Lv2Plugin&) = delete;

    const std::string& error() const { return problem; }
    bool installed() const { return plugin != nullptr; }
    // Sets a control input by its symbol; false when the plug-in has no such input.
    bool setControl (const char* symbol, float value);
    void connectAudio (const float* const* inputs, float* const* outputs);
    // Resets the plug-in's state (deactivates it first when it is running).
    void activate();
    void run (int frames);

private:
    struct Control
    {
        std::string symbol;
        float value;
    };

    Lv2Host& host;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    bool active = false;
    std::string problem;
    std::vector<Control> controls; // one per port, in port order; only control ports are used
    std::vector<uint32_t> audioIn, audioOut;
    std::vector<LV2_Atom*> atomOutputs;
    std::vector<std::vector<uint64_t>> atomBuffers; // 8-byte aligned, as atoms must be
    uint32_t chunkType = 0;
};
