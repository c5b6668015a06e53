// Counts heap allocations made by the thread under test while a counting scope is open.
// The global operator new (and, on glibc, malloc and its family, which JUCE's HeapBlock uses)
// is replaced for the whole test binary; outside a counting scope it only forwards, so every
// other test behaves as before.
#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
// Atomic because a counting thread and the test thread may both touch it. Relaxed order is enough:
// it is read on the counting thread itself or after that thread has been joined.
std::atomic<long> allocationCount{ 0 };
// One flag per thread, so allocations made by other threads while a scope is open leave the count
// alone.
thread_local bool countingThisThread = false;

// Runs inside the allocator, so it must not allocate itself: with the flag set that would recurse
// without end.
void noteAllocation() noexcept
{
    if (countingThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    // malloc may answer a request for 0 bytes with null, which would look like a failure here, so
    // one byte is requested instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrNull (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    void* p = nullptr;
    // posix_memalign refuses alignments smaller than a pointer. On a 64-bit machine a request for
    // 4 is raised to 8, while 32 stays 32.
    const auto a = std::max (sizeof (void*), (std::size_t) alignment);
    return posix_memalign (&p, a, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

// The flag is a plain bool, not a depth: closing an inner scope would also end the counting of the
// outer one. Opening a scope does not reset allocationCount, so tests set it to zero themselves.
struct CountingScope
{
    CountingScope() { countingThisThread = true; }
    ~CountingScope() { countingThisThread = false; }
};
} // namespace

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
// The nothrow forms report failure by returning null, so they bypass allocateOrThrow.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (void* p = allocateAlignedOrNull (size, alignment))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}
// Memory from malloc and from posix_memalign may both be given to free, so every delete form ends
// there and can ignore size and alignment. Releases are not counted.
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}

#if defined(__GLIBC__)
// glibc's own entry points; the replacements only count and forward to them.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);

// The std::malloc calls in the operators above land here too, so on glibc one plain new counts
// twice. That is why the tests compare the count with zero or a lower bound and not with an exact
// number.
extern "C" void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}
extern "C" void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}
// Counts once for each call, even when the block shrinks or stays where it is.
extern "C" void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}
extern "C" void free (void* p)
{
    __libc_free (p);
}
#endif

// A count of zero in the other tests means something only if the counter works, which is shown
// here.
TEST (MasterProcessorRealTime, TheCounterSeesAllocations)
{
    allocationCount = 0;
    {
        CountingScope counting;
        auto* v = new std::vector<int> (100);
        delete v;
        juce::HeapBlock<float> block (64);
    }
    // The vector object and its element storage make 2 even where malloc is not replaced. On glibc
    // the HeapBlock and the double counting of new add to that.
    EXPECT_GE (allocationCount.load(), 2);
}

TEST (MasterProcessorRealTime, ProcessBlockAllocatesNothing)
{
    using harness::setParam;
    MasterProcessor p;
    harness::setModules (p, true);
    setParam (p, "bassMono", 80.0f);
    setParam (p, "levelMatch", 1.0f);
    setParam (p, "limGain", 8.0f);
    p.listening = true;
    p.prepareToPlay (48000.0, 512);

    // The index is the controller number for MIDI channel 1. A linked parameter is stored as its
    // index plus one, so 5 means parameter 4.
    auto& map = *p.midiMap;
    map.slots[4].store (5);       // cc 4 -> lowGain
    map.slots[64].store (2);      // cc 64 -> eqOn
    map.slots[80].store (100002); // cc 80 -> previous preset

    // The processor was prepared for 512 samples, so 1000 and 513 are larger than announced and 1
    // is the smallest possible block.
    const int sizes[] = { 512, 1000, 64, 1, 480, 513 };
    const auto programme = harness::noise (48000, 0.8f);
    juce::AudioBuffer<float> buffer (2, 1000);
    juce::MidiBuffer midi;
    // Reserved ahead of the counted calls; clear() keeps the storage, so the events of later
    // blocks reuse it.
    midi.ensureSize (4096);
    int position = 0;
    allocationCount = 0;
    for (int block = 0; block < 300; ++block)
    {
        const int n = sizes[block % 6];
        // Parameters move between blocks (redesigns, ramps, switch fades)...
        setParam (p, "lowFreq", 50.0f + (float) (block % 40) * 10.0f);
        setParam (p, "xoLow", 100.0f + (float) (block % 30) * 5.0f);
        setParam (p, "width", (float) (block % 200));
        // Off for blocks 0 to 19, on for 20 to 39 and so on; bypass below flips every 50 blocks in
        // the same way.
        setParam (p, "satOn", (block / 20) % 2 ? 1.0f : 0.0f);
        setParam (p, "bypass", (block / 50) % 2 ? 1.0f : 0.0f);
        if (block % 25 == 0)
            map.startLearn (6);
        // ...and MIDI moves them inside the block.
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 4, block % 128), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, (block % 3) * 60), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 80, (block % 2) * 127), 0);
        midi.addEvent (juce::MidiMessage::programChange (1, block % 128), 0);

        // Refers to the first n samples of buffer without copying them, so n must not exceed the
        // 1000 allocated.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                view.setSample (ch, i, programme.getSample (ch, (position + i) % programme.getNumSamples()));
        position += n;
        {
            // The scope holds just the process call; parameter changes and MIDI set-up above may
            // allocate freely.
            CountingScope counting;
            if (block % 9 == 4)
                p.processBlockBypassed (view, midi);
            else
                p.processBlock (view, midi);
        }
        ASSERT_EQ (allocationCount.load(), 0) << "block " << block << " of " << n << " samples";
    }
    // Gain reduction above zero shows that the dynamics were working, so the zero count does not
    // come from an idle chain.
    EXPECT_GT (p.limiterReductionDb.load() + p.glueReductionDb.load(), 0.0f);

    // Silence until the chain rests, then blocks that pass over it.
    midi.clear();
    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, 512);
    // Gives up after 30 seconds of silence, 48000 * 30 / 512 = 2812 blocks, and stops at the first
    // skipped chunk.
    for (int block = 0; block < 48000 * 30 / 512 && p.silentChunksSkipped.load() == 0; ++block)
    {
        view.clear();
        p.processBlock (view, midi);
    }
    const auto skippedBefore = p.silentChunksSkipped.load();
    ASSERT_GT (skippedBefore, 0);
    for (int block = 0; block < 20; ++block)
    {
        view.clear();
        CountingScope counting;
        p.processBlock (view, midi);
    }
    EXPECT_EQ (allocationCount.load(), 0);
    // Every silent block of 512 samples must be skipped as exactly one chunk.
    EXPECT_EQ (p.silentChunksSkipped.load(), skippedBefore + 20);
}

namespace
{
// A host transport that plays on: tempo, position in quarter notes, playing.
struct TestPlayHead : juce::AudioPlayHead
{
    // Called on the audio thread while counting may be on, so it fills in plain values and
    // allocates nothing.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
    double bpm = 97.0, ppq = 0.0;
    bool playing = true;
};
} // namespace

TEST (MasterProcessorRealTime, PadWorkOnTheAudioThreadAllocatesNothing)
{
    MasterProcessor p;
    p.prepareToPlay (48000.0, 256);
    TestPlayHead head;
    p.setPlayHead (&head);
    auto& pad = *p.padEngine;
    pad.set ("drive", true);

    // Controllers 1 to 3 move X, Y and Z; the host moves W from the audio thread itself.
    auto& map = *p.midiMap;
    for (int slot = 0; slot < 3; ++slot)
        map.slots[1 + slot].store (pad.padParams[slot]->getParameterIndex() + 1);
    auto* hostW = pad.padParams[3];

    juce::AudioBuffer<float> buffer (2, 256);
    const auto programme = harness::noise (48000, 0.5f);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    long allocations = 0;
    // Lowest and highest normalised value seen. Starting at 1 and 0 lets the first tick set both.
    float lowGainSeen[2] = { 1.0f, 0.0f };
    auto* lowGain = p.apvts.getParameter ("lowGain");
    for (int block = 0; block < 120; ++block)
    {
        head.ppq = 0.1 * block;
        head.playing = (block / 40) % 2 == 0;
        midi.clear();
        for (int cc = 1; cc <= 3; ++cc)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, (block * 7 * cc) % 128), 0);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, programme, ch, (block * 256) % (48000 - 256), 256);

        // The audio thread is a thread of its own, as in the application.
        std::thread audio (
            [&]
            {
                // Creating the thread happens before this reset and on the test thread, whose flag
                // is off.
                allocationCount = 0;
                {
                    CountingScope counting;
                    p.processBlock (buffer, midi);
                    hostW->setValueNotifyingHost ((float) (block % 10) / 10.0f);
                }
                allocations += allocationCount.load();
            });
        // Joining before the timer callback keeps the two threads from overlapping and makes the
        // plain variable allocations readable here.
        audio.join();

        pad.timerCallback(); // the message thread's tick between blocks
        lowGainSeen[0] = juce::jmin (lowGainSeen[0], lowGain->getValue());
        lowGainSeen[1] = juce::jmax (lowGainSeen[1], lowGain->getValue());
    }
    // head is destroyed before p, being declared later, so the pointer is taken back first.
    p.setPlayHead (nullptr);

    EXPECT_EQ (allocations, 0);
    // The pad was really driven: the host tempo arrived and the X target moved.
    EXPECT_DOUBLE_EQ (pad.bpm.load(), 97.0);
    EXPECT_GT (lowGainSeen[1] - lowGainSeen[0], 0.3f);
}
