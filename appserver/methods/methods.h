#pragma once

namespace kervo::appserver {

class MethodRegistry;

// Registers the methods of every business area (each area's source file adds its own).
void registerAllMethods(MethodRegistry &registry);

} // namespace kervo::appserver
