/*
 * Turns a plug-in URI into a running stereo instance. The constructor looks the plug-in up,
 * instantiates it, and connects control and atom ports to memory the object owns, leaving a
 * message in problem when something fails. The caller then connects the audio buffers and
 * activates before the first run. Control values are read through the connected pointers, so a
 * changed value needs no new connection.
 */
#include "bench/peers/Lv2Plugin.h"

#include <lv2/core/lv2.h>

#include <cmath>

namespace
{
constexpr size_t atomCapacity = 8192; // bytes per atom port

// A lilv node that frees itself.
struct Node
{
    Node (LilvWorld* world, const char* uri) : node (lilv_new_uri (world, uri)) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    LilvNode* node;
};
} // namespace

Lv2Plugin::Lv2Plugin (Lv2Host& h, const char* uri) : host (h), plugin (h.find (uri))
{
    // These early returns leave instance null, which the destructor relies on to know there is
    // nothing to free.
    if (plugin == nullptr)
    {
        problem = std::string ("not installed: ") + uri;
        return;
    }
    chunkType = host.map (LV2_ATOM__Chunk);
    const LV2_URID sequenceType = host.map (LV2_ATOM__Sequence);
    LilvWorld* world = host.world();
    const Node audioClass (world, LV2_CORE__AudioPort), controlClass (world, LV2_CORE__ControlPort),
        atomClass (world, LV2_ATOM__AtomPort), inputClass (world, LV2_CORE__InputPort),
        optional (world, LV2_CORE__connectionOptional);

    instance = lilv_plugin_instantiate (plugin, host.rate(), host.features());
    if (instance == nullptr)
    {
        problem = std::string ("refused to instantiate: ") + uri;
        return;
    }
    const uint32_t ports = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minimum (ports), maximum (ports), defaults (ports);
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());
    // Sized once before any port is connected, because the plug-in keeps pointers to the values
    // inside and a later resize would move them.
    controls.resize (ports);
    atomBuffers.reserve (ports);
    for (uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool input = lilv_port_is_a (plugin, port, inputClass.node);
        if (lilv_port_is_a (plugin, port, audioClass.node))
            (input ? audioIn : audioOut).push_back (i);
        else if (lilv_port_is_a (plugin, port, controlClass.node))
        {
            controls[i].symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            // lilv reports a missing range value as NaN. A port without a default starts at its
            // minimum, and at 0 if that is missing too: default NaN with minimum 0.5 gives 0.5.
            controls[i].value =
                std::isnan (defaults[i]) ? (std::isnan (minimum[i]) ? 0.0f : minimum[i]) : defaults[i];
            lilv_instance_connect_port (instance, i, &controls[i].value);
        }
        else if (lilv_port_is_a (plugin, port, atomClass.node))
        {
            // An empty sequence in, room for one out.
            auto& buffer = atomBuffers.emplace_back (atomCapacity / sizeof (uint64_t), 0);
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (buffer.data());
            // A size of just the sequence body, without events after it, is how LV2 writes an
            // empty sequence.
            sequence->atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
            if (!input)
                atomOutputs.push_back (&sequence->atom);
            lilv_instance_connect_port (instance, i, sequence);
        }
        else if (!lilv_port_has_property (plugin, port, optional.node))
            problem = std::string ("has a port of a type not connected here: ") + uri;
    }
    // Exactly two each way, since connectAudio indexes channels 0 and 1. An earlier problem is
    // kept rather than overwritten.
    if (problem.empty() && (audioIn.size() != 2 || audioOut.size() != 2))
        problem = std::string ("is not stereo in and out: ") + uri;
}

Lv2Plugin::~Lv2Plugin()
{
    if (instance == nullptr)
        return;
    if (active)
        lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

bool Lv2Plugin::setControl (const char* symbol, float value)
{
    // Ports that are not controls keep an empty symbol here, so a port's real symbol cannot match
    // them.
    for (auto& control : controls)
        if (control.symbol == symbol)
        {
            control.value = value;
            return true;
        }
    return false;
}

void Lv2Plugin::connectAudio (const float* const* inputs, float* const* outputs)
{
    for (size_t ch = 0; ch < 2; ++ch)
    {
        lilv_instance_connect_port (instance, audioIn[ch], const_cast<float*> (inputs[ch]));
        lilv_instance_connect_port (instance, audioOut[ch], outputs[ch]);
    }
}

void Lv2Plugin::activate()
{
    // LV2 wants a deactivate between two activations; the pair is what brings a running plug-in
    // back to its initial state.
    if (active)
        lilv_instance_deactivate (instance);
    lilv_instance_activate (instance);
    active = true;
}

// The room offered is 8192 - 8 = 8184 bytes, the buffer less the atom header. The plug-in replaces
// that size with what it wrote, so without the renewal the next run would see less room.
void Lv2Plugin::run (int frames)
{
    // An output atom port's size is the room the host gives it, renewed before every run.
    for (LV2_Atom* atom : atomOutputs)
        *atom = { (uint32_t) (atomCapacity - sizeof (LV2_Atom)), chunkType };
    lilv_instance_run (instance, (uint32_t) frames);
}
