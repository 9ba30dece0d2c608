#!/usr/bin/python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

Usage: /usr/bin/python3 fuzz/make_corpus.py SONDREL_TOOL

The seeds are the tests' own fixtures: the lines and blocks the scripted
index server sends, the list files the tests load, and MP3 files tagged by
real taggers (tests/fixtures/make_mp3_fixtures.py). Blocks are packed and
encoded by sondrel-tool, so they are the program's own format.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
TOOL = sys.argv[1]


def tool(command, data):
    return subprocess.run([TOOL, command], input=data, stdout=subprocess.PIPE, check=True).stdout


def packed(content):
    return tool("pack", content)


def text(content):
    return tool("encode", packed(content))


def block(content):
    p = packed(content)
    t = tool("encode", p)
    return b"210 %d:%d:%d\r\n" % (len(content), len(p), len(t)) + t + b"211 Data End\r\n"


def client_block(content):
    p = packed(content)
    t = tool("encode", p)
    return b"212 %d:%d:%d\n" % (len(content), len(p), len(t)) + t + b"213 Data End\n"


# The targets take their numbers (piece lengths, capacities, a state) from
# the end of the input with FuzzedDataProvider and the bytes from its start:
# a seed's text is followed by its numbers, the last one taken first.
def number(value, low, high):
    """The bytes that ConsumeIntegralInRange(low, high) reads as value."""
    span, size = high - low, 0
    while span >> (8 * size):
        size += 1
    return (value - low).to_bytes(size, "little")


def whole(maximum):
    """A piece length as large as it goes: the text arrives in one piece."""
    return number(maximum, 1, maximum)


SESSION_PIECE = whole(2 * 2047)
FTP_PIECE = whole(4096)
HTTP_PIECE = whole(8192)
SERVER_PIECE = whole(16 * 1024)


def room(text):
    """A capacity of the text's own length, from a range that ends at the input's length."""
    for size in (1, 2, 3):
        encoded = number(len(text), 0, len(text) + size)
        if len(encoded) == size:
            return text + encoded
    raise ValueError("seed too long")


def state(index):
    # The exchange the session is in: an index into {-1, 0, 1, 3, 4, 5, 6, 7, 8}.
    return bytes([index])


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


RESULTS = (b"h1|Ona|Artist A|Song A|Album A|2001|128|4096|NULL|a.mp3\r\n"
           b"h2|null|Artist B|Song B|NULL|1999|192|10|Gera|b.mp3\n"
           b"h3|Petras|Artist C|Song C|Album C|2020|96|9|Nice|c.mp3\r\n")
ARCHIVE = (b"230 POST|Artist|Two  Lines|NULL|NULL|128|4096|a|b|Artist  - Two  Lines.mp3|/srv/music/|\r\n"
           b"230 POST|Null|Song|NULL|2001|128|1000|NULL|Null - Song.mp3|/srv/music/|\r\n"
           b"230 POST|Zeta|Song|NULL|nUlL|128|900|NULL|z.mp3|/m/|\r\n")
DOWNLOADS = b"ftp1:a.mp3:100:Ona\r\nftp1:\xc4\x85 b.mp3:7:Petras\r\n192.0.2.5::song.mp3:100\n"
UPLOADS = b"ftp1:mine.mp3:55:Ona\nftp1:my \"quoted\".mp3:9:Ona:extra\n"
SERVERS = b"Sondrel serveris\nVilnius\n127.0.0.2\nKitas\r\nKaunas\r\n127.0.0.3\r\nbe adreso\nniekur\nnone\n"


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)

    for i, content in enumerate([b"Sveiki atvykeOK\r\n", b"x:ftp1:ftp2:ftp3abc", RESULTS, bytes(range(256)) * 3]):
        write("decode_text", "text%d" % i, room(text(content)))
        write("unpack_block", "packed%d" % i, packed(content) + number(65536, 0, 65536))
        whole = block(content).split(b"\r\n", 1)
        write("block_receiver", "block%d" % i, whole[0][4:] + b"\n" + whole[1])

    write("str_args", "post", b"\x01|" + ARCHIVE.split(b"\r\n")[0])
    write("str_args", "colons", b"\x01:" + DOWNLOADS)
    write("str_args", "spaces", b"\x03 \r\n210 12:20:30\r\n")

    write("ftp_reply", "login", b"220 Sveiki\r\n331 Password required\r\n230 Logged in\r\n" + FTP_PIECE)
    write("ftp_reply", "multiline", b"230-Welcome\r\n 230 not yet\r\n230 done\r\n" + FTP_PIECE)
    write("ftp_reply", "pasv", b"227 Entering Passive Mode (127,0,0,1,4,1)\r\n150 ok\r\n226 done\r\n" + FTP_PIECE)
    # Cut in three: 5 bytes, 9 bytes, the rest (the first length is read last).
    write("ftp_reply", "rest", b"350 Restarting at 100\r\n213 4096\r\n" + FTP_PIECE + number(9, 1, 4096) + number(5, 1, 4096))

    write("http_response", "ok", b"HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\nSondrel\nVil" + HTTP_PIECE)
    write("http_response", "redirect", b"HTTP/1.1 302 Found\r\nLocation: /pelkor/other.txt\r\n\r\n" + HTTP_PIECE)
    write("http_response", "absolute", b"HTTP/1.1 301 Moved\nLocation: http://127.0.0.2:8080/a b?x#y\n\n" + HTTP_PIECE)
    write("http_response", "relative", b"HTTP/1.1 307 Again\r\nlocation:  other.txt?a=1 \r\n\r\n" + HTTP_PIECE)

    write("person", "profile", b"Jonas\njonas@example.lt\nslaptas\nVilnius\n1\n")
    write("person", "crlf", b"Ona\r\n\r\nx\r\nKaunas\r\n0\r\nextra\r\n")
    write("options", "folder", b"DOWNLOADDIR;/srv/music/Downloaded\n")
    write("options", "two", b"\nOTHER;x\nDOWNLOADDIR;;/a;b\r\n")
    write("settings_file", "friends", b"# the friends' server\nSONDREL_SERVER_INDEX_URL=http://192.0.2.10:8080/pelkor/servlist.txt\n"
          b"  SONDREL_DRIVES = C=/srv/music;D=/data\r\n")
    write("settings_file", "quotes", b"SONDREL_CHAT_URL=\"http://a/b\"\n; comment\nPATH=/x\nno equals\nSONDREL_FOLDER='~/M'\n")
    write("server_list", "index", SERVERS + HTTP_PIECE)
    write("archive", "archive", ARCHIVE)
    write("search_results", "results", RESULTS + b"\x02")  # sorted by the artist
    write("download_list", "downll", DOWNLOADS)
    # Two shared file names first (the count is the last byte), then the list.
    write("upload_list", "upll", b"mine.mp3\\x" + b"my 'quoted'.mp3\\x" + UPLOADS + b"\x02")

    # A whole login as the scripted server plays it, for each exchange.
    write("session_lines", "banner", block(b"Sveiki atvyke\r\n") + SESSION_PIECE + state(1))
    write("session_lines", "login", b"201 Welcome\r\n" + block(b"USER OK\r\n") + SESSION_PIECE + state(3))
    write("session_lines", "version", b"203 011\r\n202 x\r\n303 127.0.0.1\r\n" + SESSION_PIECE + state(4))
    write("session_lines", "servers", block(b"x:ftp1:ftp2:ftp3abc") + SESSION_PIECE + state(5))
    write("session_lines", "downloads", block(DOWNLOADS) + SESSION_PIECE + state(7))
    write("session_lines", "uploads", block(UPLOADS) + SESSION_PIECE + state(8))
    write("session_lines", "refusals", b"404 Zinute\r\n405\r\n401 timeout\r\n402 full\r\n" + SESSION_PIECE + state(0))
    write("search_lines", "results", block(RESULTS) + SESSION_PIECE + state(0))
    write("search_lines", "refusals", b"401 x\r\n" + block(b"") + b"402 y\r\n" + SESSION_PIECE + state(0))

    # The index server's readers: the first byte picks session, search, web
    # or batch content.
    post = (b"230 POST|ftp|jonas|Queen|Innuendo|Innuendo|1991|128|4000000|NULL|inn.mp3|/m/|\r\n"
            b"230 POST||jonas|A|B|C|D|E|F|G|H|f.mp3|/|\r\n")
    write("indexd_readers", "session", b"\x00230 USERDATA jonas:j@x.lt:pw:Vilnius:1\n250 VERSION\n230 HELLO\n"
          + client_block(post) + b"230 REQUEST|INSERT|jonas|ona|inn.mp3|1|ftp|\n" + SERVER_PIECE)
    write("indexd_readers", "search", b"\x01230 SEARCH|queen innu QUEEN|NONE|NONE|NONE|NONE|NONE|50|NONE|x|\n"
          b"230 SEARCH|NONE|Q|I|NONE|128|5|200|ona|x|\n" + SERVER_PIECE)
    write("indexd_readers", "http_post", b"\x02POST /kelmo/send HTTP/1.1\r\nHost: x\r\nContent-Length: 17\r\n\r\n"
          b"nick=a&text=labas" + SERVER_PIECE)
    write("indexd_readers", "http_get", b"\x02GET /kelmo/messages?after=0 HTTP/1.1\r\nHost: x\r\n\r\n" + SERVER_PIECE)
    write("indexd_readers", "batch", b"\x03" + client_block(post) + post + SERVER_PIECE)

    with tempfile.TemporaryDirectory() as mp3s:
        subprocess.run(["/usr/bin/python3", os.path.join(HERE, "..", "tests", "fixtures", "make_mp3_fixtures.py"),
                        mp3s], check=True, stdout=subprocess.DEVNULL)
        for name in ["Id3lib Artist - Id3lib Song.mp3", "Old Artist - Old Song.mp3", "Utf16 Artist - Utf16 Song.mp3",
                     "Eyed3 Artist - Eyed3 Song.mp3", "No Tags - Plain Song.mp3"]:
            with open(os.path.join(mp3s, name), "rb") as f:
                data = f.read()
            seed = name.split(" - ")[0].replace(" ", "_")
            write("id3v1", seed, data)
            write("id3v2", seed, data)
            write("full_id3v2", seed, data)
            # The name as FuzzedDataProvider reads a string: up to a lone
            # backslash and the byte after it.
            write("add_mp3_file", seed, name.encode() + b"\\n" + data)
    write("add_mp3_file", "dashes", b"A - B - C.mp3\\n")


main()
