#pragma once

namespace kervo {

class Connection;

// Points a connection at the application server: the fixed host and port of this build, or the
// address in the environment variable KERVO_SERVER ("host:port") when it is set.
void pointAtApplicationServer(Connection &connection);

} // namespace kervo
