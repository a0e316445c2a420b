#pragma once

namespace kervo {

class Connection;

// Points a connection at the application server: the fixed host and port of this build, or the
// address in the environment variable KERVO_SERVER ("host:port", "https://host:port" for TLS)
// when it is set. A TLS server's certificate is checked against the system's store, or against
// the certificate authorities of the file KERVO_CA_FILE names when it is set.
void pointAtApplicationServer(Connection &connection);

} // namespace kervo
