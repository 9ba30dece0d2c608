// The chat page: plain HTML and a little JavaScript that polls the message
// list and posts the user's lines. The nick is escaped where it is put into
// the page; messages are shown as text, never as markup.

#include "indexd/ports/http_handler.h"
#include "indexd/ports/text_escape.h"

namespace {

constexpr const char* kHead = R"html(<!DOCTYPE html>
<html lang="lt">
<head>
<meta charset="utf-8">
<title>Sondrel pokalbiai</title>
<style>
body { font-family: sans-serif; margin: 0; display: flex; flex-direction: column; height: 100vh; }
header { background: #345; color: #fff; padding: 4px 8px; }
#log { flex: 1; overflow-y: auto; padding: 4px 8px; }
#log p { margin: 2px 0; }
.time { color: #888; }
.nick { font-weight: bold; }
form { display: flex; padding: 4px; border-top: 1px solid #ccc; }
#text { flex: 1; }
</style>
</head>
)html";

constexpr const char* kBody = R"html(
<div id="log" aria-live="polite"></div>
<form id="say">
<input id="text" name="text" maxlength="500" autocomplete="off" placeholder="Rasykite cia...">
<button type="submit">Siusti</button>
</form>
<script>
(function () {
  var nick = document.body.dataset.nick;
  var last = 0;
  var log = document.getElementById('log');
  function show(m) {
    var p = document.createElement('p');
    var time = document.createElement('span');
    time.className = 'time';
    time.textContent = '[' + m.time + '] ';
    var who = document.createElement('span');
    who.className = 'nick';
    who.textContent = m.nick + ': ';
    p.appendChild(time);
    p.appendChild(who);
    p.appendChild(document.createTextNode(m.text));
    log.appendChild(p);
    log.scrollTop = log.scrollHeight;
  }
  function poll() {
    fetch('messages?after=' + last, {cache: 'no-store'})
      .then(function (r) { return r.json(); })
      .then(function (data) {
        data.messages.forEach(function (m) { if (m.id > last) { show(m); last = m.id; } });
      })
      .catch(function () {})
      .then(function () { setTimeout(poll, 2000); });
  }
  document.getElementById('say').addEventListener('submit', function (e) {
    e.preventDefault();
    var input = document.getElementById('text');
    var text = input.value;
    if (!text || !nick) return;
    input.value = '';
    fetch('send', {method: 'POST', body: new URLSearchParams({nick: nick, text: text})})
      .catch(function () {});
  });
  poll();
})();
</script>
</body>
</html>
)html";

}  // namespace

std::string ChatPage(std::string_view nick) {
    const std::string shown = EscapeHtml(nick);
    std::string page = kHead;
    page += "<body data-nick=\"" + shown + "\">\n<header>Sondrel pokalbiai: <span id=\"me\">" +
            (shown.empty() ? std::string("(be vardo)") : shown) + "</span></header>";
    page += kBody;
    return page;
}
