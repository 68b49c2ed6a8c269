#include "platform/services.h"

#include "platform/engine.h"

namespace commando::platform {

Services::Services(Engine& engine) : engine_(engine) {}
Services::~Services() = default;

void Services::pump() { (void)engine_; }

}  // namespace commando::platform
