#include "platform/speaker.h"

#include "platform/frontend.h"

namespace platform {

void SpeakerTone(unsigned hz) {
  ActiveFrontEnd().Tone(hz);
}
void SpeakerSilence() {
  ActiveFrontEnd().Silence();
}
void SpeakerBell() {
  ActiveFrontEnd().Bell();
}

}  // namespace platform
