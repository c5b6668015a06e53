#pragma once

#include "analysis/BandInfo.h"

// The assistant's vocabulary; its suggestions and Auto-Master join this class.
class Assistant
{
public:
    // Where the EQ's mid bell goes when a band is corrected, Hz, indexed like BandInfo.
    static constexpr float bandCentres[BandInfo::numBands]{ 40.0f,   100.0f,  250.0f,  630.0f,
                                                            1700.0f, 4200.0f, 8500.0f, 15000.0f };
};
