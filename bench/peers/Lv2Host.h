#pragma once

// The LV2 world the peer benchmarks load plug-ins from: every installed bundle, the URID map
// and the options (rate, block length) a plug-in may ask for at instantiation.
#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

class Lv2Host
{
public:
    Lv2Host (double rate, int maxBlock);
    ~Lv2Host();
    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    // The installed plug-in with this URI, or nullptr.
    const LilvPlugin* find (const char* uri) const;
    const LV2_Feature* const* features() const { return featureList.data(); }
    LV2_URID map (const char* uri);
    LilvWorld* world() const { return lilvWorld; }
    double rate() const { return sampleRate; }

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);

    LilvWorld* lilvWorld;
    double sampleRate;
    float rateValue;
    int32_t blockValue;
    std::vector<std::string> uris; // a URID is its index + 1
    LV2_URID_Map uridMap{ this, &Lv2Host::mapUri };
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{ LV2_URID__map, &uridMap };
    LV2_Feature optionsFeature{ LV2_OPTIONS__options, nullptr };
    std::vector<const LV2_Feature*> featureList;
};
