#include "engine/Oversampler.h"

namespace qx
{
std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler()
{
    using OS = juce::dsp::Oversampling<float>;
    auto os = std::make_unique<OS> (2);
    os->clearOversamplingStages();
    // Transition widths and stop-band gains of the up- and down-sampler of each stage.
    os->addOversamplingStage (OS::filterHalfBandFIREquiripple, 0.05f, -90.0f, 0.06f, -75.0f);
    os->addOversamplingStage (OS::filterHalfBandFIREquiripple, 0.1f, -80.0f, 0.12f, -65.0f);
    os->setUsingIntegerLatency (false);
    return os;
}
} // namespace qx
