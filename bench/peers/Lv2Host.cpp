/*
 * Loads the installed LV2 bundles and builds the feature list that plug-ins receive at
 * instantiation. The options and the map feature point at members of the host, so it must stay in
 * place and outlive its plug-ins.
 */
#include "bench/peers/Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

#include <algorithm>

Lv2Host::Lv2Host (double rate, int maxBlock)
    : lilvWorld (lilv_world_new()), sampleRate (rate), rateValue ((float) rate), blockValue (maxBlock)
{
    lilv_world_load_all (lilvWorld);
    const LV2_URID intType = map (LV2_ATOM__Int), floatType = map (LV2_ATOM__Float);
    for (const char* key :
         { LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength })
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map (key), sizeof (int32_t), intType, &blockValue });
    options.push_back (
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rateValue });
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    // Taken only once the vector is complete: a later push_back could move the options and leave
    // this pointer dangling.
    optionsFeature.data = options.data();
    featureList = { &mapFeature, &optionsFeature, nullptr };
}

Lv2Host::~Lv2Host()
{
    lilv_world_free (lilvWorld);
}

const LilvPlugin* Lv2Host::find (const char* uri) const
{
    LilvNode* node = lilv_new_uri (lilvWorld, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lilvWorld), node);
    lilv_node_free (node);
    return plugin;
}

LV2_URID Lv2Host::map (const char* uri)
{
    const auto found = std::find (uris.begin(), uris.end(), uri);
    // LV2 keeps 0 for "no URID", hence the + 1: the URI at index 0 answers 1, both when first
    // stored and when found again.
    if (found != uris.end())
        return (LV2_URID) (found - uris.begin()) + 1;
    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

LV2_URID Lv2Host::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<Lv2Host*> (handle)->map (uri);
}
