// The pupil's surname and first name, asked once after the title screen.
#pragma once

void EnterPupilName();
