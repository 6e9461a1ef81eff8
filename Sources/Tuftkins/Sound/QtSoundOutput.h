#pragma once
// The sound cues' output through Qt Multimedia: one QAudioSink on the default
// output device, 32-bit float mono, pulling from a queue of rendered cues.

#include "Sound/GardenSounds.h"

#include <memory>

std::unique_ptr<SoundOutput> makeQtSoundOutput();
