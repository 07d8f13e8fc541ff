# The table of entries bench/type_ahead_table.sh types (sourced by it): each entry's keys as xdotool names,
# from the main window with no child window open. The school is the demo school with a fee head "Zonal Fees"
# and a route "Zone Road" of no plan yet (the last in their lists); $receiptRegn is a student with no receipt
# yet, $concessionRegn one with no concession, $maxVoucher and $maxTranVoucher the highest ids of the copy.
# shellcheck shell=bash disable=SC2016

# Caste from the Administration menu (the tenth item below Student): the name, Alt+S. The window has no Close
# button and neither Escape nor Ctrl+F4 closes it: Shift+Tab to its close picture, Space.
entry caste "alt+a $(repeated 10 Down) Return :: $(keysOf 'Caste Qq09') alt+s" \
  "Return" "shift+Tab space" \
  'q "$db" "SELECT CasteName FROM Caste WHERE CasteID > 4"' \
  "Caste Qq09"

# Fees Head, Alt+A for a new one: its name, Half Yearly, January and July ticked (Return moves on from month
# to month). Alt+C closes the window once the head is saved.
entry "fee head" "alt+a h :: alt+a $(keysOf 'Swimming Fq1') Return Down Down Return space $(repeated 6 Return) space alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT FeesName, FeesFrequency, Jan, Feb, Jul FROM Fees WHERE FeesID > 10 AND FeesID <> 90"' \
  "Swimming Fq1|Half Yearly|1|0|1"

entry route "alt+a r :: alt+a $(keysOf 'Valley Rq2') Return Down Down Return space $(repeated 6 Return) space alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT RouteName, RouteFrequency, Jan, Feb, Jul FROM Route WHERE RouteID > 8 AND RouteID <> 90"' \
  "Valley Rq2|Half Yearly|1|0|1"

# Fees Plan, Return on Add: the last fee head (Zonal Fees, End), its amount, class II ticked, EWS ticked.
entry "fee plan" "alt+a p :: Return End Return 7 0 0 Return Down space Tab space alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT FeesName, ClassName, CategoryName, FeesValue FROM FeesPlan WHERE FeesName = '"'Zonal Fees'"'"' \
  "Zonal Fees|II|EWS|700.0"

# Materials Issue as the fifth entry after sign-in, its date typed in the burst with the rest (no pause after the
# window opens): the whole date, 15-06-2024, is stored, not the year of today.
entry "material date burst" "alt+t i :: Return $(keysOf 15062024) Return Return Return $(keysOf 1306) Return g Return 2 Return Return Return Return Escape alt+s" \
  "Return alt+n" "alt+c" \
  'q "$db" "SELECT v.Date, v.RegnNo, t.ItemName, t.Qty, t.Subtotal FROM Voucher v JOIN \"Transaction\" t ON t.VoucherID = v.VoucherID WHERE v.VoucherID > $maxTranVoucher AND v.RegnNo = '"'1306'"'"' \
  "2024-06-15|1306|Geometry Box|2.0|240.0"

# Route Plan: "o" is also Options' key in the menu, so Return takes the item it chose.
entry "route plan" "alt+a o Return :: Return End Return 3 5 0 Return Down space Tab space alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT RouteName, ClassName, CategoryName, RouteValue FROM RoutePlan WHERE RouteName = '"'Zone Road'"'"' \
  "Zone Road|II|EWS|350.0"

# Fees Concession, Alt+A: the admission number, Return; the second fee head (Admission Fees) picked with
# Space; Tab Tab to Concession [%]; Tab Tab Tab to the reason.
entry concession "alt+a e :: alt+a $(keysOf "$concessionRegn") Return Down space Tab Tab 1 6 Tab Tab Tab $(keysOf 'sibling Pq06') alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT RegnNo, FeesName, FeesValue, ConcessionRate, ConcessionAmt, ActualValue, Reason FROM FeesConcession WHERE RegnNo = '"'$concessionRegn'"'"' \
  "$concessionRegn|Admission Fees|*|16.0|*|*|sibling Pq06"

# Fee receipt, F5: Return on Add begins it at the date, Returns on to the admission number; the first month due
# ticked; OK; Returns on to Receipt Amt; the amount; Alt+S. The slip question answered No; Tab to the close
# picture, Space.
entry "fee receipt" "F5 :: Return Return Return $(keysOf "$receiptRegn") Return space $(repeated 7 Return) 5 0 0 alt+s" \
  "Return alt+n" "Tab space" \
  'q "$db" "SELECT RegnNo, MonthsSelected, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher WHERE VoucherID > $maxVoucher AND RegnNo = '"'$receiptRegn'"'"' \
  "$receiptRegn|Apr |*|500.0|*"

# Payment voucher from the Transaction menu: the date, Returns on to the admission number, the amount, the
# remark, the line added, Alt+S.
entry "payment voucher" "alt+t p :: $(keysOf 22032025) Return Return $(keysOf 1301) Return $(keysOf 101) Return $(keysOf 'lost card Sq01') Return Return alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT TranType, Date, RegnNo, Amount, ShortNarration FROM Tran WHERE VoucherID > $maxTranVoucher AND TranType = '"'Payment'"'"' \
  "Payment|2025-03-22|1301|101.0|lost card Sq01"

# The payment voucher typed in one burst with a click in it: its keys up to the line added, then a click into Long
# Narration (its place on the screen taken from the main window, @main, found before the burst: the voucher opens at
# the top left of the workspace, the box's middle 300,681 from the main window's top left; the keys after the click typed by the keyboard again, not
# sent to that window), its text, Alt+S. The click is made before the voucher has opened: it waits behind the keys and
# lands in the narration, and the narration typed after it goes there.
entry "payment voucher click" "alt+t p :: $(keysOf 22032025) Return Return $(keysOf 1102) Return $(keysOf 101) Return $(keysOf 'lost card') Return Return mousemove --window @main 300 681 click 1 key --window 0 --delay 0 $(keysOf 'Paid for Cq17') alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT t.TranType, t.Date, t.RegnNo, t.Amount, t.ShortNarration, v.LongNarration FROM Tran t JOIN Voucher v ON v.VoucherID = t.VoucherID WHERE t.VoucherID > $maxTranVoucher AND t.RegnNo = '"'1102'"'"' \
  "Payment|2025-03-22|1102|101.0|lost card|Paid for Cq17"

entry "receipt voucher" "alt+t r :: $(keysOf 21032025) Return Return $(keysOf 1302) Return $(keysOf 75) Return $(keysOf 'fine paid Rv02') Return Return alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT TranType, Date, RegnNo, Amount, ShortNarration FROM Tran WHERE VoucherID > $maxTranVoucher AND TranType = '"'Receipt'"'"' \
  "Receipt|2025-03-21|1302|75.0|fine paid Rv02"

# The other lookup lists, from the Administration menu: Class (by its key; a name of 300 letters typed in one
# burst), Category (by its key), House (the eleventh item below Student). The class window's close picture is
# three Tabs from the name, the others' one Shift+Tab.
longName="Lq$(printf 'abcdefghijklmnopqrstuvwxyz%.0s' $(seq 12) | cut -c1-298)"
entry "class, 300 letters" "alt+a c :: $(keysOf "$longName") alt+s" \
  "Return" "Tab Tab Tab space" \
  'q "$db" "SELECT ClassName FROM Class WHERE ClassID > 15"' \
  "$longName"

entry category "alt+a a :: $(keysOf 'Category Gq08') alt+s" \
  "Return" "shift+Tab space" \
  'q "$db" "SELECT CategoryName FROM Category WHERE CategoryID > 4"' \
  "Category Gq08"

entry house "alt+a $(repeated 11 Down) Return :: $(keysOf 'House Hq10') alt+s" \
  "Return" "shift+Tab space" \
  'q "$db" "SELECT HouseName FROM House WHERE HouseID > 4"' \
  "House Hq10"

# Student, Ctrl+S, Return on Add: the admission number, on past the roll number to the name, then each list
# (class, section, route, caste, category, house) drops down as it takes the keyboard: Down, Return; in the
# caste, category and house lists their last (End), whatever the entries above stored in them.
entry student "ctrl+s :: Return $(keysOf 'Z-91') Return Return $(keysOf 'Zara Sq05') Return $(repeated 3 'Down Return') $(repeated 3 'End Return') alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT RegnNo, FirstName, ClassName, SectionName, RouteName, CasteName, CategoryName, HouseName FROM Student WHERE RegnNo = '"'Z-91'"'"' \
  "Z-91|Zara Sq05|II|B|East Line|ST|Staff Ward|Yellow"

# Misc Fees Receipt, Ctrl+M: Returns on to the admission number, the fourth fee head, its amount, the line
# added, Escape for the list that drops down again, Alt+S; the slip question answered No; Alt+C closes.
entry "misc receipt" "ctrl+m :: Return Return Return $(keysOf 1012) Return Down Down Down Return $(keysOf 1500) Return Return Escape alt+s" \
  "Return alt+n" "alt+c" \
  'q "$db" "SELECT RegnNo, OT1, TotalFees, NetFees, ReceiptAmt FROM FeesVoucher WHERE VoucherID > $maxVoucher AND RegnNo = '"'1012'"'"' \
  "1012|Misc|1500.0|1500.0|1500.0"

# Items (the thirteenth item of the Administration menu): the name, Return, the rate, Alt+S. Its close picture
# is three Tabs from the name.
entry items "alt+a $(repeated 12 Down) Return :: $(keysOf 'Crayon Box Iq3') Return $(keysOf 45.50) alt+s" \
  "Return" "Tab Tab Tab space" \
  'q "$db" "SELECT ItemName, SalePrice FROM Items WHERE ItemId > 12"' \
  "Crayon Box Iq3|45.5"

# Materials Issue from the Transaction menu, Return on New: the date, Returns past Vch No and Terms to the
# admission number; the item list drops down: "g" picks Geometry Box; the quantity; Returns on past the price
# and the amount to Add Item, Return adds the line; Escape for the list that drops down again; Alt+S. The bill
# question answered No.
entry "material issue" "alt+t i :: Return $(keysOf 20032025) Return Return Return $(keysOf 1303) Return g Return 2 Return Return Return Return Escape alt+s" \
  "Return alt+n" "alt+c" \
  'q "$db" "SELECT v.Date, v.RegnNo, t.ItemName, t.Qty, t.Subtotal FROM Voucher v JOIN \"Transaction\" t ON t.VoucherID = v.VoucherID WHERE v.VoucherID > $maxTranVoucher AND v.RegnNo = '"'1303'"'"' \
  "2025-03-20|1303|Geometry Box|2.0|240.0"

# The receipt book of one day (Ctrl+I, the From date, Alt+O), shown in the viewer (Alt+P) and exported to PDF
# (Alt+E): the file name typed (relative to the program's folder) so that the completion list offers the two
# files beginning "fees-a", then Return. Escape closes the viewer. Escape and Ctrl+F4 do not close the receipt
# book, and where its keyboard is once the viewer has gone differs: Alt+O (its list again) puts it on OK, and its
# close picture is seven Tabs on, past Print, the list and the filter boxes.
entry "export to PDF" "ctrl+i :: $(keysOf 28032025) alt+o alt+p :: alt+e :: $(keysOf export/fees-autumn.pdf) Return" \
  "" "Escape alt+o $(repeated 7 Tab) space" \
  'ls "$home/export"; head -c 4 "$home/export/fees-autumn.pdf"' \
  "fees-april.pdf/fees-august.pdf/fees-autumn.pdf/%PDF"

# ---- An entry begun, another window in front for a while, the entry finished --------------------------------
# The box the keyboard comes back to keeps what was typed there, nothing selected: the keys after the detour add
# to it. The detour: the miscellaneous receipt opened (Ctrl+M) and closed (Ctrl+F4), the entry's window coming
# forward again. Students of their own: 1304, and the second student with no receipt yet.
detourReceiptRegn=$(receiptlessStudent "$sourceDb" 1)

# Payment voucher: the amount "10" begun, the detour, "1" more: 101.
entry "voucher detour F4" "alt+t p :: $(keysOf 22032025) Return Return $(keysOf 1304) Return 1 0 ctrl+m :: ctrl+F4 :: 1 Return $(keysOf 'lost card Dq11') Return Return alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT TranType, Date, RegnNo, Amount, ShortNarration FROM Tran WHERE VoucherID > $maxTranVoucher AND RegnNo = '"'1304'"'"' \
  "Payment|2025-03-22|1304|101.0|lost card Dq11"

# Fee receipt: Receipt Amt "50" begun, the detour (the months still due are listed again, April still ticked),
# "0" more: 500.
entry "receipt detour F4" "F5 :: Return Return Return $(keysOf "$detourReceiptRegn") Return space $(repeated 7 Return) 5 0 ctrl+m :: ctrl+F4 :: 0 alt+s" \
  "Return alt+n" "Tab space" \
  'q "$db" "SELECT RegnNo, MonthsSelected, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher WHERE VoucherID > $maxVoucher AND RegnNo = '"'$detourReceiptRegn'"'"' \
  "$detourReceiptRegn|Apr |*|500.0|*"

# A master's name: the category "Cat" begun, the detour, "egory Dq13" more.
entry "category detour F4" "alt+a a :: $(keysOf Cat) ctrl+m :: ctrl+F4 :: $(keysOf 'egory Dq13') alt+s" \
  "Return" "shift+Tab space" \
  'q "$db" "SELECT CategoryName FROM Category WHERE CategoryName LIKE '"'%Dq13'"'"' \
  "Category Dq13"

# An item's rate: "4" begun, the detour, "5.50" more: 45.5.
entry "items detour F4" "alt+a $(repeated 12 Down) Return :: $(keysOf 'Chalk Dq14') Return 4 ctrl+m :: ctrl+F4 :: $(keysOf 5.50) alt+s" \
  "Return" "Tab Tab Tab space" \
  'q "$db" "SELECT ItemName, SalePrice FROM Items WHERE ItemName = '"'Chalk Dq14'"'"' \
  "Chalk Dq14|45.5"

# A date: "1506" typed into the date box, the detour, the year "2024" after it. The date box the keyboard comes
# back to keeps the digits typed and the part they reached, so the date stored is the date typed, in the session
# typed into. The fee receipt (F5) on the third student with no receipt yet; the material issue (Ctrl+Tab back,
# typed in one burst with the rest) for 1308; the payment voucher for 1309; the Fees Register's From date, read back
# from its PDF's heading.
dateReceiptRegn=$(receiptlessStudent "$sourceDb" 2)

entry "receipt date detour F4" "F5 :: Return 1 5 0 6 ctrl+m :: ctrl+F4 :: 2 0 2 4 Return Return $(keysOf "$dateReceiptRegn") Return space $(repeated 7 Return) 5 0 0 alt+s" \
  "Return alt+n" "Tab space" \
  'q "$db" "SELECT RegnNo, Date, ReceiptAmt FROM FeesVoucher WHERE VoucherID > $maxVoucher AND RegnNo = '"'$dateReceiptRegn'"'"' \
  "$dateReceiptRegn|2024-06-15|500.0"

entry "material date detour Tab" "alt+t i :: Return 1 5 0 6 ctrl+m :: ctrl+Tab :: 2 0 2 4 Return Return Return $(keysOf 1308) Return g Return 2 Return Return Return Return Escape alt+s" \
  "Return alt+n" "alt+c ctrl+F4" \
  'q "$db" "SELECT v.Date, v.RegnNo, t.ItemName, t.Qty FROM Voucher v JOIN \"Transaction\" t ON t.VoucherID = v.VoucherID WHERE v.VoucherID > $maxTranVoucher AND v.RegnNo = '"'1308'"'"' \
  "2024-06-15|1308|Geometry Box|2.0"

entry "voucher date detour F4" "alt+t p :: 2 2 0 3 ctrl+m :: ctrl+F4 :: 2 0 2 5 Return Return $(keysOf 1309) Return $(keysOf 101) Return $(keysOf 'lost card Dq16') Return Return alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT TranType, Date, RegnNo, Amount, ShortNarration FROM Tran WHERE VoucherID > $maxTranVoucher AND RegnNo = '"'1309'"'"' \
  "Payment|2025-03-22|1309|101.0|lost card Dq16"

entry "register From detour F4" "ctrl+r :: 1 5 0 6 ctrl+m :: ctrl+F4 :: 2 0 2 4 Tab $(keysOf 15062024) alt+o alt+p :: alt+e :: $(keysOf export/register-d.pdf) Return" \
  "" "Escape ctrl+F4" \
  'pdftotext -l 1 "$home/export/register-d.pdf" - 2>/dev/null | grep -m1 "FEES REGISTER FROM"' \
  "FEES REGISTER FROM 15-06-2024 TO 15-06-2024"

# ---- The menu's shortcuts with a child window in front ------------------------------------------------------
# Each from the Fees Register (Ctrl+R), which opens with the keyboard in its From date box, where the toolkit's
# own keys would take the menu's: Ctrl+W, a child window's Close; Ctrl+E, the end of the line in a box. The window
# the shortcut opens shows its report in the viewer (Alt+O, Alt+P), exported to PDF (Alt+E, the file name): the
# PDF's heading names the report. Escape closes the viewer, Ctrl+F4 the report's window and then the register.
entry "ctrl+w over register" "ctrl+r :: ctrl+w :: $(keysOf 28032025) alt+o alt+p :: alt+e :: $(keysOf export/summary-w.pdf) Return" \
  "" "Escape ctrl+F4 ctrl+F4" \
  'pdftotext -l 1 "$home/export/summary-w.pdf" - 2>/dev/null | grep -m1 "DATE WISE"' \
  "FEES SUMMARY ?DATE WISE? FROM 28-03-2025 TO *"

entry "ctrl+e over register" "ctrl+r :: ctrl+e :: $(keysOf 1012) Return alt+o alt+p :: alt+e :: $(keysOf export/card-e.pdf) Return" \
  "" "Escape ctrl+F4 ctrl+F4" \
  'pdftotext -l 1 "$home/export/card-e.pdf" - 2>/dev/null | grep -m1 "FEES CARD OF"' \
  "FEES CARD OF : * REGN. No. 1012"

# ---- Print, a stop, Print again ----------------------------------------------------------------------------
# The Fees Register with every receipt listed (Enable Fast Search unticked, OK), then Print, Escape, Print again,
# as a clerk who stopped a print and asked for it again: the stopped print takes long to end (the table's
# --stop-takes), and the second Print, typed while it ends, goes on once it has: the viewer shows the register,
# exported to PDF (Alt+E, the file name). (Typed slowly, the print has ended before the Escape, which closes the
# viewer.)
entry "print, stop, print" "ctrl+r :: alt+f alt+o quiet alt+p Escape alt+p :: alt+e :: $(keysOf export/register-again.pdf) Return" \
  "" "Escape ctrl+F4" \
  'pdftotext -l 1 "$home/export/register-again.pdf" - 2>/dev/null | grep -m1 "FEES REGISTER"' \
  "FEES REGISTER FROM * TO *"

# ---- The detour through Ctrl+Tab, typed in one burst with the rest of the entry ----------------------------
# The miscellaneous receipt opened (Ctrl+M) and the entry's window picked again with Ctrl+Tab: typed together,
# Ctrl+Tab waits for the receipt to be up like every key, and the entry's window comes forward to take the keys
# after it. The receipt, still open, closes with Ctrl+F4 after the entry's window. Students of their own: 1305.
entry "voucher detour Tab" "alt+t p :: $(keysOf 22032025) Return Return $(keysOf 1305) Return 1 0 ctrl+m :: ctrl+Tab :: 1 Return $(keysOf 'lost card Dq12') Return Return alt+s" \
  "Return" "alt+c ctrl+F4" \
  'q "$db" "SELECT TranType, Date, RegnNo, Amount, ShortNarration FROM Tran WHERE VoucherID > $maxTranVoucher AND RegnNo = '"'1305'"'"' \
  "Payment|2025-03-22|1305|101.0|lost card Dq12"

entry "category detour Tab" "alt+a a :: $(keysOf Cat) ctrl+m :: ctrl+Tab :: $(keysOf 'egory Dq15') alt+s" \
  "Return" "shift+Tab space ctrl+F4" \
  'q "$db" "SELECT CategoryName FROM Category WHERE CategoryName LIKE '"'%Dq15'"'"' \
  "Category Dq15"

# ---- Typed while the check after sign-in still runs ---------------------------------------------------------
# A caste typed in one burst as soon as the main window shows, the program started anew.
entry "caste after sign-in" "@fresh alt+a $(repeated 10 Down) Return :: $(keysOf 'Caste Qq01') alt+s" \
  "Return" "shift+Tab space" \
  'q "$db" "SELECT CasteName FROM Caste WHERE CasteName = '"'Caste Qq01'"'"' \
  "Caste Qq01"

# ---- A box clicked back into after another program -----------------------------------------------------------
# The material issue's Price: "1155" typed over the item's price, Tab to the amount and Shift+Tab back (the price
# whole selected as the keyboard reaches it), the program quiet; another program's window made the active one, a
# click back into the price left of its figure (the box shows it from the right), "2" typed there: 21155, the amount
# twice it. The click's place is inside the box: the box's caption lies just above it (a click there leaves the
# price whole selected, as it was left, and the "2" replaces it).
entry "material price clicked back" "alt+t i :: Return $(keysOf 20032025) Return Return Return $(keysOf 1310) Return g Return 2 Return $(keysOf 1155) Tab shift+Tab quiet elsewhere:535,409 2 Return Return Return Escape alt+s" \
  "Return alt+n" "alt+c" \
  'q "$db" "SELECT v.Date, v.RegnNo, t.ItemName, t.Qty, t.Price, t.Subtotal FROM Voucher v JOIN \"Transaction\" t ON t.VoucherID = v.VoucherID WHERE v.VoucherID > $maxTranVoucher AND v.RegnNo = '"'1310'"'"' \
  "2025-03-20|1310|Geometry Box|2.0|21155.0|42310.0"

# ---- A key typed as the viewer closes -------------------------------------------------------------------------
# The Fees Register with every receipt listed (Enable Fast Search unticked, OK), Print, and once the viewer is up,
# Escape and Print again in one burst: Escape closes the viewer and the keyboard passes the register's frame on its
# way back to Print, where Alt+P, typed meanwhile, prints again: the viewer shows the register, exported to PDF.
entry "print, close, print" "ctrl+r :: alt+f alt+o quiet alt+p :: quiet Escape alt+p :: alt+e :: $(keysOf export/register-twice.pdf) Return" \
  "" "Escape ctrl+F4" \
  'pdftotext -l 1 "$home/export/register-twice.pdf" - 2>/dev/null | grep -m1 "FEES REGISTER"' \
  "FEES REGISTER FROM * TO *"

# ---- A click chained to keys that open a menu ------------------------------------------------------------------
# The payment voucher opened from the Transaction menu in the same burst as its keys (no pause for the window), the
# line added, a click into Long Narration, its text, Alt+S: the click, addressed by the display server to the menu
# that has closed by then, lands in the narration in its turn.
entry "payment voucher menu click" "alt+t p $(keysOf 22032025) Return Return $(keysOf 1311) Return $(keysOf 101) Return $(keysOf 'lost card') Return Return mousemove --window @main 300 681 click 1 key --window 0 --delay 0 $(keysOf 'Paid for Cq18') alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT t.TranType, t.Date, t.RegnNo, t.Amount, t.ShortNarration, v.LongNarration FROM Tran t JOIN Voucher v ON v.VoucherID = t.VoucherID WHERE t.VoucherID > $maxTranVoucher AND t.RegnNo = '"'1311'"'"' \
  "Payment|2025-03-22|1311|101.0|lost card|Paid for Cq18"

# ---- A date corrected by a click on its day ------------------------------------------------------------------
# The fee receipt (F5) begins at the last receipt's date (in March 2025): "1503" typed makes it 15-03-2025, then a
# click on the date box's day (its place from the main window's top left: the receipt opens at the top left of the
# workspace) and "20": the click ends what was typed before it and the digits after it replace the day. In the slow
# run the first digit follows the click at once, the rest at the slow pace. The sixth student with no receipt yet.
clickReceiptRegn=$(receiptlessStudent "$sourceDb" 5)

entry "receipt date clicked day" "F5 :: Return 1 5 0 3 mousemove --window @main 126 271 click 1 key --window 0 --delay 0 2 :: 0 Return Return $(keysOf "$clickReceiptRegn") Return space $(repeated 7 Return) 5 0 0 alt+s" \
  "Return alt+n" "Tab space" \
  'q "$db" "SELECT RegnNo, Date, ReceiptAmt FROM FeesVoucher WHERE VoucherID > $maxVoucher AND RegnNo = '"'$clickReceiptRegn'"'"' \
  "$clickReceiptRegn|2025-03-20|500.0"

# ---- Two item lines, each item picked by a letter --------------------------------------------------------------
# The material issue's item list drops anew for the second line: "n" typed there begins a search of its own (Note
# Book (Four Line), the first item after the Geometry Box it stands at that begins with it), however soon after the
# first line's "g".
entry "material two items" "alt+t i :: Return $(keysOf 20032025) Return Return Return $(keysOf 1315) Return g Return 2 Return Return Return Return n Return 1 Return Return Return Return Escape alt+s" \
  "Return alt+n" "alt+c" \
  'q "$db" "SELECT t.ItemName, t.Qty FROM Voucher v JOIN \"Transaction\" t ON t.VoucherID = v.VoucherID WHERE v.VoucherID > $maxTranVoucher AND v.RegnNo = '"'1315'"' ORDER BY t.rowid"' \
  "Geometry Box|2.0/Note Book (Four Line)|1.0"

# The material issue's whole date typed (15-03-2025), then its day corrected by a click the same way, its window opened from the Transaction menu in the same burst:
# the click must reach the date box, not the menu closing over the workspace.
entry "material date clicked day" "alt+t i :: Return 1 5 0 3 2 0 2 5 mousemove --window @main 88 271 click 1 key --window 0 --delay 0 2 :: 0 Return Return Return $(keysOf 1314) Return g Return 2 Return Return Return Return Escape alt+s" \
  "Return alt+n" "alt+c" \
  'q "$db" "SELECT v.Date, v.RegnNo, t.ItemName, t.Qty FROM Voucher v JOIN \"Transaction\" t ON t.VoucherID = v.VoucherID WHERE v.VoucherID > $maxTranVoucher AND v.RegnNo = '"'1314'"'"' \
  "2025-03-20|1314|Geometry Box|2.0"

# The payment voucher's date typed whole (22-03-2025), its day corrected by a click and "21".
entry "voucher date clicked day" "alt+t p :: 2 2 0 3 2 0 2 5 mousemove --window @main 74 250 click 1 key --window 0 --delay 0 2 :: 1 Return Return $(keysOf 1312) Return $(keysOf 101) Return $(keysOf 'lost card Dq17') Return Return alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT TranType, Date, RegnNo, Amount, ShortNarration FROM Tran WHERE VoucherID > $maxTranVoucher AND RegnNo = '"'1312'"'"' \
  "Payment|2025-03-21|1312|101.0|lost card Dq17"
