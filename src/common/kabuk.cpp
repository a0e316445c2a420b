#include "common/kabuk.h"

namespace kervo {

Kabuk::~Kabuk() = default;

} // namespace kervo
