#pragma once

namespace kervo {

class Connection;

// Opens a connection with retries: up to 11 attempts, a 500 ms wait after each failure (also
// after the last). When every attempt fails and showMessage is 1, tells the user once that the
// connection could not be made. Never throws; answers whether the connection is open.
bool BaglantiAc(Connection &connection, int showMessage);

} // namespace kervo
