#include "comms/rpc_client.h"

#include <chrono>
#include <exception>
#include <string>

#include "comms/rpc_codec.h"
#include "comms/rpc_frame.h"
#include "comms/rpc_tcp.h"
#include "comms/serialize.h"
#include "core/thread.h"

namespace tavimo {

namespace rupi {

std::atomic<double> exchange_seconds{EXCHANGE_SECONDS};

const Value& mutex() {
  static const Value m = make_mutex();
  return m;
}

void grab() { mutex_lock(mutex()); }
void release() { mutex_unlock(mutex()); }

std::function<void(const char*)> on_undecodable;
std::function<void(const char*)> on_refused;

Value clientgroup(false), clientaddr(false), clientport(false), clientidx(false);

}  // namespace rupi

Value rupi_client(const Value& slot, const Value& key, const Value& address, const Value& port) {
  rupi_setkey(slot, key);
  Value client = Value::table();
  table_set(client, "ClientAddr", address);
  table_set(client, "ClientPort", port);
  table_set(client, "ClientIdx", slot);
  return client;
}

namespace {

// Tells, once per handle, that a reply did not decode under the handle's key: the frame did not
// decipher or decode, or the server closed a connection opened for this exchange without a
// reply, which is what a server does with a request that it cannot decipher.
void undecodable(const Value& client, const char* what) {
  if (!client.is_table() || table_ref(client, "Undecodable", Value(false)).truthy()) return;
  table_set(client, "Undecodable", Value(true));
  if (rupi::on_undecodable) rupi::on_undecodable(what);
}

// Tells, once per handle, that a reply was refused for nesting too deep or holding more than a
// reply may: the key deciphered it, so the key is not blamed.
void refused(const Value& client) {
  if (!client.is_table() || table_ref(client, "Refused", Value(false)).truthy()) return;
  table_set(client, "Refused", Value(true));
  if (rupi::on_refused) rupi::on_refused("a reply nests too deep or holds more than a reply may");
}

// Closes the handle's connection, if any, and forgets it.
void drop(const Value& client, const Value& port) {
  if (tcp::port_p(port)) tcp::close(port);
  if (client.is_table()) table_set(client, "CmdPort", Value(false));
}

}  // namespace

Value rupi_cmd(const Value& client, const Value& command, std::span<const Value> args) {
  return rupi_exchange(client, command, args).value_or(Value(false));
}

std::optional<Value> rupi_exchange(const Value& client, const Value& command, std::span<const Value> args) {
  MutexGuard lock(rupi::mutex());
  // The exchange's time counts from the moment its request frame is made, so that neither a slow
  // connect nor the encoding of a large request eats into the time the server has to answer.
  auto start = std::chrono::steady_clock::now();
  const double allowed = rupi::exchange_seconds;
  auto left = [&] { return allowed - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  Value port(false);
  bool fresh = false, sent = false;
  try {
    Value addr = table_ref(client, "ClientAddr");
    Value tcp_port = table_ref(client, "ClientPort");
    Value slot = table_ref(client, "ClientIdx");
    port = table_ref(client, "CmdPort", Value(false));
    if (!tcp::open_p(port)) {
      port = tcp::connect(addr, tcp_port, rupi::CONNECT_SECONDS);
      fresh = true;
    }
    table_set(client, "CmdPort", port);
    ListBuilder request;
    request.push(command);
    for (auto& a : args) request.push(a);
    rupi::writeobj(port, request.finish(), slot);
    // Both deadlines move later only with the bytes that actually move: those of the request
    // that the server takes, those of the reply that arrive.
    start = std::chrono::steady_clock::now();
    tcp::set_input_deadline(port, allowed);
    tcp::set_output_deadline(port, allowed);
    tcp::set_pace(port, rupi::SECONDS_PER_BYTE);
    tcp::flush(port);
    sent = true;
    return rupi::readobj(port, slot);
  } catch (const DecodeLimitError&) {
    refused(client);
    drop(client, port);
    return Value(false);
  } catch (const SerializeError&) {
    undecodable(client, "replies do not decode");
    drop(client, port);
    return std::nullopt;
  } catch (const std::exception& e) {
    std::string what = e.what();
    if (what == "deserialization error")
      undecodable(client, "replies do not decode");
    else if (fresh && sent && what == "rupi: connection closed" && left() > 0)
      undecodable(client, "the server closed a new connection without replying");
    drop(client, port);
    return std::nullopt;
  } catch (...) {
    // The thread is being ended: leave no half-used connection behind.
    drop(client, port);
    throw;
  }
}

}  // namespace tavimo
