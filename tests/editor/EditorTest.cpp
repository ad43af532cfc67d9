#include <gtest/gtest.h>

#include "editor/TessaluneAudioProcessorEditor.h"
