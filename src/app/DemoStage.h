#pragma once
// The stage the binary shows until the game's shell takes over: a card
// table that exercises clips with timelines, text, filters and input.
namespace rt {
class Runtime;
struct HostOptions;
}  // namespace rt

namespace demo {

void buildDemoStage(rt::Runtime& rt, const rt::HostOptions& options);

}  // namespace demo
