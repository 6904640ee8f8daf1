#pragma once

#include <functional>
#include <memory>
#include <vector>

// The sound card, for mono float samples. The audio stack lives in a module of its own, loaded on
// the first sound: a desk that never sounds never maps it. Main thread only.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Opens the default output at `sampleRate`; false when there is none or it refuses the format.
    virtual bool open(int sampleRate) = 0;
    // Plays at once, cutting off whatever plays; `playedBack` is called once every sample has been
    // heard (never for samples cut off). False when playing could not begin.
    virtual bool play(const std::vector<float>& samples, std::function<void()> playedBack) = 0;
    virtual void close() = 0;
};

// A new output from the sound module; null (said once in the log) when the module cannot be loaded.
std::unique_ptr<SoundOutput> makeSoundOutput();

// The module's one entry point: a new output, owned by the caller.
extern "C" SoundOutput* dorvaneMakeSoundOutput();
