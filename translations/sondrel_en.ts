<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="lt">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Sondrel - versija 1.0 ( 2002 )</source>
        <translation>Sondrel - version 1.0 ( 2002 )</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ChatPage</name>
    <message>
        <source>IRC #Sondrel</source>
        <translation>IRC #Sondrel</translation>
    </message>
    <message>
        <source>Sveiki atvyke i Sondrel vartotoju pokalbius!</source>
        <translation>Welcome to the Sondrel users&apos; chat!</translation>
    </message>
</context>
<context>
    <name>ChatView</name>
    <message>
        <source>Atidaryti narsykleje</source>
        <translation>Open in browser</translation>
    </message>
</context>
<context>
    <name>CloseConfirmation</name>
    <message>
        <source>Dar siunciamos bylos (%1). Uzdarius programa, ju siuntimas nutruks.</source>
        <translation>Files are being transferred (%1). Closing the program stops them.</translation>
    </message>
    <message>
        <source>Baigti</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Atsaukti</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Daugiau neklausti</source>
        <translation>Don&apos;t ask again</translation>
    </message>
</context>
<context>
    <name>FolderGuard</name>
    <message>
        <source>Sioje programos direktorijoje (%1) jau veikia Sondrel mazgas (procesas %2).</source>
        <translation>A Sondrel node (process %2) already runs in this program folder (%1).</translation>
    </message>
    <message>
        <source>Sioje programos direktorijoje (%1) jau veikia Sondrel.</source>
        <translation>Sondrel already runs in this program folder (%1).</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Programa</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Baigti</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Pagalba</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Apie</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Online MP3 Biblioteka</source>
        <translation>Online MP3 Library</translation>
    </message>
    <message>
        <source>Mano MP3</source>
        <translation>My MP3</translation>
    </message>
    <message>
        <source>Bylu siuntimai</source>
        <translation>Transfers</translation>
    </message>
    <message>
        <source>Vartotoju pokalbiai</source>
        <translation>Users&apos; chat</translation>
    </message>
    <message>
        <source>Debug Page</source>
        <translation>Debug Page</translation>
    </message>
    <message>
        <source>Irankiu juosta</source>
        <translation>Toolbar</translation>
    </message>
</context>
<context>
    <name>NotificationEvents</name>
    <message>
        <source>Byla atsiusta</source>
        <translation>Download finished</translation>
    </message>
    <message>
        <source>Bylu paieska baigta</source>
        <translation>Scan finished</translation>
    </message>
    <message>
        <source>Rysys su serveriu nutruko</source>
        <translation>Connection to the server lost</translation>
    </message>
    <message>
        <source>%1: bandoma prisijungti is naujo.</source>
        <translation>%1: trying to connect again.</translation>
    </message>
</context>
<context>
    <name>SearchAnswer</name>
    <message>
        <source>Paieska nepavyko: serverio atsakymas ilgesnis nei paskelbta</source>
        <translation>Search failed: the server&apos;s answer is longer than announced</translation>
    </message>
    <message>
        <source>Paieska nepavyko: serveris neatsake per %1 s</source>
        <translation>Search failed: the server did not answer within %1 s</translation>
    </message>
</context>
<context>
    <name>SearchPage</name>
    <message>
        <source>Pieskos parametrai</source>
        <translation>Search parameters</translation>
    </message>
    <message>
        <source>Atlikejas</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Daina</source>
        <translation>Song</translation>
    </message>
    <message>
        <source>Albumas</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Kokybe</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>Dydis</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Rezultatai</source>
        <translation>Results</translation>
    </message>
</context>
<context>
    <name>TConfigForm</name>
    <message>
        <source>Unable To Save Configuration!</source>
        <translation>Unable to save the configuration!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Konfiguracija</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Priimtu Mp3 bylu direktorija</source>
        <translation>Folder for received MP3 files</translation>
    </message>
    <message>
        <source>Surasti</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Nustatyta aplinkos kintamuoju %1</source>
        <translation>Set by the environment variable %1</translation>
    </message>
    <message>
        <source>Serveriu indekso adresas</source>
        <translation>Server index address</translation>
    </message>
    <message>
        <source>Serveriu indekso adresas turi prasideti &quot;http://&quot;, pvz. http://192.0.2.10:8080/pelkor/servlist.txt</source>
        <translation>The server index address must begin with &quot;http://&quot;, e.g. http://192.0.2.10:8080/pelkor/servlist.txt</translation>
    </message>
    <message>
        <source>Negaliu issaugoti nustatymu bylos</source>
        <translation>Cannot save the settings file</translation>
    </message>
    <message>
        <source>Tokios direktorijos nera: priimtos bylos bus dedamos i Downloaded</source>
        <translation>No such folder: received files will go to Downloaded</translation>
    </message>
    <message>
        <source>Tai ne direktorija: priimtos bylos bus dedamos i Downloaded</source>
        <translation>This is not a folder: received files will go to Downloaded</translation>
    </message>
    <message>
        <source>I sia direktorija negalima rasyti: priimtos bylos bus dedamos i Downloaded</source>
        <translation>This folder cannot be written: received files will go to Downloaded</translation>
    </message>
    <message>
        <source>Klaida!</source>
        <translation>Error!</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>&lt; pasirinkite &gt;</source>
        <translation>&lt; choose &gt;</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Vartotojas</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Mp3 byla</source>
        <translation>MP3 file</translation>
    </message>
    <message>
        <source>Dydis</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Online Laikas</source>
        <translation>Time online</translation>
    </message>
    <message>
        <source>Greitis</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>&lt;visi&gt;</source>
        <translation>&lt;all&gt;</translation>
    </message>
    <message>
        <source>Atlikejas</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Daina</source>
        <translation>Song</translation>
    </message>
    <message>
        <source>Albumas</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Metai</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Kokybe</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>Komentaras</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Bylos pavadinimas</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Bylos kelias</source>
        <translation>File path</translation>
    </message>
    <message>
        <source>Priimta</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>Nusiusta</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>Sondrel ver. 1.0 Beta Build ( 11 )</source>
        <translation>Sondrel ver. 1.0 Beta Build ( 11 )</translation>
    </message>
    <message>
        <source>Baigti Darba</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Prisijungti</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Atsijungti</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Vykdyti Paieska</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Isvalyti paieskos parametrus</source>
        <translation>Clear the search parameters</translation>
    </message>
    <message>
        <source>Atsisiusti</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Sio vartotojo siulomos bylos</source>
        <translation>Files offered by this user</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Not Connected</translation>
    </message>
    <message>
        <source>Sekantys rezultatai</source>
        <translation>Next results</translation>
    </message>
    <message>
        <source>Grizti prie buvusiu rezultatu</source>
        <translation>Back to the previous results</translation>
    </message>
    <message>
        <source>Viso siulomu bylu: %1</source>
        <translation>Files offered: %1</translation>
    </message>
    <message>
        <source>Klausytis</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>Surasti</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>Nutraukti</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Testi</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Sustabdyti</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Isvalyti atsiustas</source>
        <translation>Clear finished</translation>
    </message>
    <message>
        <source>Priimtos bylos</source>
        <translation>Received files</translation>
    </message>
    <message>
        <source>User login failed!</source>
        <translation>User login failed!</translation>
    </message>
    <message>
        <source>Slaptazodis siam vartotojo vardui neteisingas.
Jei jus esate naujas vartotojas, pasirinkite kita vartotojo varda.</source>
        <translation>The password is wrong for this user name.
If you are a new user, choose another user name.</translation>
    </message>
    <message>
        <source>mp3 request is succesfully sent</source>
        <translation>MP3 request sent</translation>
    </message>
    <message>
        <source>download list received</source>
        <translation>Download list received</translation>
    </message>
    <message>
        <source>upload list received</source>
        <translation>Upload list received</translation>
    </message>
    <message>
        <source>Error sending mp3 list!</source>
        <translation>Error sending the MP3 list!</translation>
    </message>
    <message>
        <source>There was an error in sending mp3 list to server</source>
        <translation>There was an error sending the MP3 list to the server</translation>
    </message>
    <message>
        <source>Mp3 sarasas ( %1 / %2 ) nusiustas.</source>
        <translation>MP3 list ( %1 / %2 ) sent.</translation>
    </message>
    <message>
        <source>Server list index failed!</source>
        <translation>Server list index failed!</translation>
    </message>
    <message>
        <source>Serveris nepalaiko duomenu perdavimo.
Pabandykite prisijungti prie kito serverio.</source>
        <translation>The server does not support the data transfer.
Try connecting to another server.</translation>
    </message>
    <message>
        <source>Received server list</source>
        <translation>Received server list</translation>
    </message>
    <message>
        <source>Connecting to Server</source>
        <translation>Connecting to Server</translation>
    </message>
    <message>
        <source>Connected to server. Trying to login...</source>
        <translation>Connected to server. Trying to log in...</translation>
    </message>
    <message>
        <source>Serverio ir kliento duomenu perdavimas nesuderinamas
Atsisiuskite naujausia versija!</source>
        <translation>The server and the client do not speak the same data transfer
Download the newest version!</translation>
    </message>
    <message>
        <source>Sondrel</source>
        <translation>Sondrel</translation>
    </message>
    <message>
        <source>Request to server timed out</source>
        <translation>Request to server timed out</translation>
    </message>
    <message>
        <source>Server is full. Try again later.</source>
        <translation>Server is full. Try again later.</translation>
    </message>
    <message>
        <source>Server is running the message for you!</source>
        <translation>The server has a message for you!</translation>
    </message>
    <message>
        <source>Unknown server message received!</source>
        <translation>Unknown server message received!</translation>
    </message>
    <message>
        <source>Connected to Server</source>
        <translation>Connected to Server</translation>
    </message>
    <message>
        <source>Version check was successfull</source>
        <translation>Version check was successful</translation>
    </message>
    <message>
        <source>Incompatible server and client versions!</source>
        <translation>Incompatible server and client versions!</translation>
    </message>
    <message>
        <source>Generating directory tree...</source>
        <translation>Generating directory tree...</translation>
    </message>
    <message>
        <source>Searching in: </source>
        <translation>Searching in: </translation>
    </message>
    <message>
        <source>; nesiulomos del vardo: %1</source>
        <translation>; not offered for their name: %1</translation>
    </message>
    <message>
        <source>Siunciame MP3 Sarasa...</source>
        <translation>Sending the MP3 list...</translation>
    </message>
    <message>
        <source>Vykdome paieska...</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>Paieska baigta. Rasta bylu: %1</source>
        <translation>Search finished. Files found: %1</translation>
    </message>
    <message>
        <source>Error in download index</source>
        <translation>Error in download index</translation>
    </message>
    <message>
        <source>Priimamu bylu limitas pasiektas</source>
        <translation>The limit of transfers is reached</translation>
    </message>
    <message>
        <source>Unable to cancel download. Download Id not found: %1 Pool Id is: Null</source>
        <translation>Unable to cancel download. Download Id not found: %1 Pool Id is: Null</translation>
    </message>
    <message>
        <source>Unable to stop download. Download Id not found: %1 Pool Id is: Null</source>
        <translation>Unable to stop download. Download Id not found: %1 Pool Id is: Null</translation>
    </message>
    <message>
        <source>Unable to resume download. Download Id not found: %1</source>
        <translation>Unable to resume download. Download Id not found: %1</translation>
    </message>
    <message>
        <source>Priimamu bylu sarasas atstatytas</source>
        <translation>Download list restored</translation>
    </message>
    <message>
        <source>There was an error in item index</source>
        <translation>There was an error in item index</translation>
    </message>
    <message>
        <source>sondrel</source>
        <translation>Sondrel</translation>
    </message>
    <message>
        <source>Jus jau siuncates tokia byla</source>
        <translation>You are already downloading this file</translation>
    </message>
    <message>
        <source>Sending mp3 request...</source>
        <translation>Sending MP3 request...</translation>
    </message>
    <message>
        <source>Error in Upload index</source>
        <translation>Error in upload index</translation>
    </message>
    <message>
        <source>Unable to resume Upload. Upload Id not found: %1</source>
        <translation>Unable to resume upload. Upload Id not found: %1</translation>
    </message>
    <message>
        <source>Negaliu issaugoti asmens bylos</source>
        <translation>Cannot save the profile file</translation>
    </message>
    <message>
        <source>Klaida!</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>Unable to find appropriate player to play this file. Ext:</source>
        <translation>Unable to find a player for this file. Ext:</translation>
    </message>
    <message>
        <source>error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Unable to find applcation defined to play this file</source>
        <translation>Unable to find the application set to play this file</translation>
    </message>
    <message>
        <source>Error reading registry info</source>
        <translation>Error reading the file association</translation>
    </message>
    <message>
        <source>Couldn`t find default Media Player</source>
        <translation>Couldn&apos;t find the default media player</translation>
    </message>
    <message>
        <source>Registry Error</source>
        <translation>File association error</translation>
    </message>
    <message>
        <source>There was an error loading your default media player</source>
        <translation>There was an error starting your default media player</translation>
    </message>
    <message>
        <source>Negaliu atidaryti priimtu Mp3 bylu direktorijos</source>
        <translation>Cannot open the folder of received MP3 files</translation>
    </message>
    <message>
        <source>Priezastis</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Mp3 sarasas ( %1 / %2 ) nusiustas: serveris daugiau nepriima</source>
        <translation>MP3 list ( %1 / %2 ) sent: the server takes no more</translation>
    </message>
</context>
<context>
    <name>TPersonForm</name>
    <message>
        <source>Negaliu atidaryti asmens bylos</source>
        <translation>Cannot open the profile file</translation>
    </message>
    <message>
        <source>Klaida!</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>Vardas</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>E-Mail adresas</source>
        <translation>E-mail address</translation>
    </message>
    <message>
        <source>Slaptazodis</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Lauke &quot;%1&quot; negali buti simboliu &quot;:&quot; ir &quot;|&quot;</source>
        <translation>The field &quot;%1&quot; cannot hold the characters &quot;:&quot; and &quot;|&quot;</translation>
    </message>
    <message>
        <source>Vartotojo nustatymai</source>
        <translation>User settings</translation>
    </message>
    <message>
        <source>Iveskite savo duomenis</source>
        <translation>Enter your details</translation>
    </message>
    <message>
        <source>Vyras</source>
        <translation>Man</translation>
    </message>
    <message>
        <source>Moteris</source>
        <translation>Woman</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Lytis</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Miestas</source>
        <translation>City</translation>
    </message>
    <message>
        <source>Iveskite vartotojo varda: be jo negalima prisijungti prie serverio</source>
        <translation>Enter a user name: without one the server cannot be logged in to</translation>
    </message>
</context>
<context>
    <name>TServerListForm</name>
    <message>
        <source>Negaliu reasti Serveriu indekso internete.
Neprieinamas pagrindinis serveris arba nera Interneto rysio.</source>
        <translation>Cannot find the server index on the Internet.
The main server cannot be reached or there is no Internet connection.</translation>
    </message>
    <message>
        <source>Negaliu atidaryti serveriu saraso bylos!</source>
        <translation>Cannot open the server list file!</translation>
    </message>
    <message>
        <source>Nedirba</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>Serverio pavadinimas</source>
        <translation>Server name</translation>
    </message>
    <message>
        <source>Miestas</source>
        <translation>City</translation>
    </message>
    <message>
        <source>Adresas</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Vartotoju serveryje</source>
        <translation>Users on server</translation>
    </message>
    <message>
        <source>Klaida!</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>Ivedimo/Isvedimo Klaida</source>
        <translation>Input/Output Error</translation>
    </message>
    <message>
        <source>Tikriname </source>
        <translation>Probing </translation>
    </message>
    <message>
        <source>Serveriu sarasas</source>
        <translation>Server list</translation>
    </message>
    <message>
        <source>Registruotu serveriu sarasas</source>
        <translation>Registered servers</translation>
    </message>
    <message>
        <source>Pasirinkite serveri ir paspauskite Ok</source>
        <translation>Choose a server and press OK</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Kita karta jungtis prie sio serverio iskart</source>
        <translation>Next time, connect to this server at once</translation>
    </message>
</context>
<context>
    <name>TransferWait</name>
    <message>
        <source>Laukia: FTP serverio adresas %1 nerastas</source>
        <translation>Waiting: FTP server address %1 not found</translation>
    </message>
    <message>
        <source>Laukia: nepavyksta prisijungti prie FTP serverio %1 (%2)</source>
        <translation>Waiting: cannot connect to FTP server %1 (%2)</translation>
    </message>
    <message>
        <source>Laukia: FTP serveris nepriima prisijungimo, patikrinkite FTP slaptazodi (%1)</source>
        <translation>Waiting: the FTP server refuses the login, check the FTP password (%1)</translation>
    </message>
    <message>
        <source>Laukia: sustabdyta</source>
        <translation>Waiting: paused</translation>
    </message>
    <message>
        <source>Laukia: FTP serveris %1 neatsako (%2)</source>
        <translation>Waiting: FTP server %1 does not answer (%2)</translation>
    </message>
    <message>
        <source>Laukia: nepavyksta sukurti bylos %1</source>
        <translation>Waiting: cannot create file %1</translation>
    </message>
    <message>
        <source>Laukia: nepavyksta irasyti bylos i diska (%1)</source>
        <translation>Waiting: cannot write the file to disk (%1)</translation>
    </message>
    <message>
        <source>Laukia: nepavyksta perskaityti bylos %1 (%2)</source>
        <translation>Waiting: cannot read file %1 (%2)</translation>
    </message>
    <message>
        <source>Laukia: nepavyksta atverti duomenu rysio su FTP serveriu (%1)</source>
        <translation>Waiting: cannot open a data connection with the FTP server (%1)</translation>
    </message>
    <message>
        <source>Laukia: FTP serveris nutrauke rysi (%1)</source>
        <translation>Waiting: the FTP server broke off the connection (%1)</translation>
    </message>
    <message>
        <source>Laukia, kol savininkas ikels byla i FTP serveri (%1)</source>
        <translation>Waiting for the owner to upload the file to the FTP server (%1)</translation>
    </message>
    <message>
        <source>Laukia: FTP serveris atsake klaida (%1)</source>
        <translation>Waiting: the FTP server answered with an error (%1)</translation>
    </message>
    <message>
        <source>Laukia: %1</source>
        <translation>Waiting: %1</translation>
    </message>
    <message>
        <source>Laukia: FTP serveryje kol kas tik dalis bylos</source>
        <translation>Waiting: the FTP server has only part of the file so far</translation>
    </message>
    <message>
        <source>Laukia: rysys nutruko nespejus issiusti visos bylos</source>
        <translation>Waiting: the connection broke before the whole file was sent</translation>
    </message>
    <message>
        <source>Laukia: siunciamos bylos %1 nebera</source>
        <translation>Waiting: the file to send, %1, is gone</translation>
    </message>
    <message>
        <source>Laukia: nepavyksta perkelti bylos i Downloaded (%1)</source>
        <translation>Waiting: cannot move the file into Downloaded (%1)</translation>
    </message>
    <message>
        <source>Laukia: FTP serveris netesia nuo %1 baito, byla bus siunciama is naujo</source>
        <translation>Waiting: the FTP server does not resume at byte %1, the file will be fetched again from the start</translation>
    </message>
</context>
<context>
    <name>TransfersPage</name>
    <message>
        <source>Priimamos bylos</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Siunciamos bylos</source>
        <translation>Uploads</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Baigti</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Slepti langa</source>
        <translation>Hide the window</translation>
    </message>
    <message>
        <source>Rodyti langa</source>
        <translation>Show the window</translation>
    </message>
    <message>
        <source>Atsijungti</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Prisijungti</source>
        <translation>Connect</translation>
    </message>
</context>
<context>
    <name>UploadWithdrawal</name>
    <message>
        <source>Nutraukta: gavejas atsauke prasyma</source>
        <translation>Stopped: the recipient withdrew the request</translation>
    </message>
</context>
</TS>
