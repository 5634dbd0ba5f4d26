// The address by which this machine reaches the network, and the dotted text of IPv4 addresses.
//
// Addresses are byte vectors for IPv4 (four bytes, most significant first: 192.168.1.20 is
// #u8(192 168 1 20)) and u16vectors of eight elements for IPv6.
#pragma once

#include <string>

#include "core/value.h"

namespace tavimo {

namespace ipaddr {

// Where host_ipaddr sends its probe connection. Only the local end of that connection matters:
// the address the system's routing chose to reach the probe host. It is the loopback address
// unless a program points it elsewhere.
extern std::string probe_host;
extern int probe_port;

}  // namespace ipaddr

// The local address of a TCP connection to the probe host; when no connection can be made, the
// first address of the host information of name (of the machine's own host name when name is
// absent), IPv4 addresses listed before IPv6 ones; false when that lookup fails too. Neither step
// raises for a failed connection or lookup.
Value host_ipaddr(const Value& name = Value::absent());

// addr's bytes in decimal joined with "." (10.0.0.1); "" for an empty vector; false for false.
// Raises an Error for anything else, an IPv6 address included.
Value ipaddr_to_string(const Value& addr);

}  // namespace tavimo
