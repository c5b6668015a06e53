#pragma once

// The eight analysis bands, low to high; band k spans edges[k] up to (not including) edges[k + 1].
struct BandInfo
{
    static constexpr int numBands = 8;
    static constexpr float edges[numBands + 1]{ 20.0f,   60.0f,   150.0f,   400.0f,  1000.0f,
                                                3000.0f, 6000.0f, 12000.0f, 20000.0f };
    static constexpr const char* names[numBands]{ "Sub",        "Bass",     "Low-mids",   "Mids",
                                                  "Upper-mids", "Presence", "Brilliance", "Air" };
    static constexpr const char* ranges[numBands]{ "20-60 Hz", "60-150 Hz", "150-400 Hz", "400 Hz-1 kHz",
                                                   "1-3 kHz",  "3-6 kHz",   "6-12 kHz",   "12-20 kHz" };
};
