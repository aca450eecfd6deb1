#pragma once
// Run-control buttons change their caption while a run goes (Stop, Start
// and their translations, "Пауза" and "Возобн." in Russian).  A button too
// narrow for one of them gets a smaller type, so every caption fits it.
class QPushButton;

namespace velmora {

// Shrinks the button's type (down to 8 px) until its present caption and
// the run captions "Stop" and "Start" of the interface language fit.
void fitRunCaptions(QPushButton *button);

} // namespace velmora
