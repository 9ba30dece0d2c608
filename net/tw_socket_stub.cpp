// Placeholder until the socket lands.
#include "net/tw_socket.h"

struct TWSocket::Impl {};
TWSocket::TWSocket(QObject* parent) : QObject(parent) {}
TWSocket::~TWSocket() = default;
std::string TWSocket::GetXAddr() const { return {}; }
void TWSocket::Connect() {}
void TWSocket::Close() {}
void TWSocket::CloseGracefully() {}
int TWSocket::Receive(void*, int) { return -1; }
int TWSocket::SendStr(const std::string&) { return -1; }
int TWSocket::Send(const void*, int) { return -1; }
size_t TWSocket::BufferedBytes() const { return 0; }
void TWSocket::Dup(int) {}
TListenSocket::TListenSocket(QObject* parent) : QObject(parent) {}
TListenSocket::~TListenSocket() = default;
bool TListenSocket::Listen(const std::string&) { return false; }
int TListenSocket::LocalPort() const { return 0; }
int TListenSocket::Accept() { return -1; }
void TListenSocket::Close() {}
