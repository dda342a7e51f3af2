// The PC speaker.
#pragma once

namespace platform {

void SpeakerTone(unsigned hz);  // sound on at this frequency
void SpeakerSilence();
void SpeakerBell();  // the beep that the BEL character gives

}  // namespace platform
