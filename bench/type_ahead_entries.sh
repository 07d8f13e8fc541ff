# The table of entries bench/type_ahead_table.sh types (sourced by it): each entry's keys as xdotool names,
# from the main window with no child window open. The school is the demo school with a fee head "Zonal Fees"
# and a route "Zone Road" of no plan yet (the last in their lists); $receiptRegn is a student with no receipt
# yet, $concessionRegn one with no concession, $maxVoucher and $maxTranVoucher the highest ids of the copy.
# shellcheck shell=bash disable=SC2016

# Caste from the Administration menu (the tenth item below Student): the name, Alt+S. The window has no Close
# button and neither Escape nor Ctrl+F4 closes it: Shift+Tab to its close picture, Space.
entry caste "alt+a $(times 10 Down) Return :: $(keysOf 'Caste Qq09') alt+s" \
  "Return" "shift+Tab space" \
  'q "$db" "SELECT CasteName FROM Caste WHERE CasteID > 4"' \
  "Caste Qq09"

# Fees Head, Alt+A for a new one: its name, Half Yearly, January and July ticked (Return moves on from month
# to month). Alt+C closes the window once the head is saved.
entry "fee head" "alt+a h :: alt+a $(keysOf 'Swimming Fq1') Return Down Down Return space $(times 6 Return) space alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT FeesName, FeesFrequency, Jan, Feb, Jul FROM Fees WHERE FeesID > 10 AND FeesID <> 90"' \
  "Swimming Fq1|Half Yearly|1|0|1"

entry route "alt+a r :: alt+a $(keysOf 'Valley Rq2') Return Down Down Return space $(times 6 Return) space alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT RouteName, RouteFrequency, Jan, Feb, Jul FROM Route WHERE RouteID > 8 AND RouteID <> 90"' \
  "Valley Rq2|Half Yearly|1|0|1"

# Fees Plan, Return on Add: the last fee head (Zonal Fees, End), its amount, class II ticked, EWS ticked.
entry "fee plan" "alt+a p :: Return End Return 7 0 0 Return Down space Tab space alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT FeesName, ClassName, CategoryName, FeesValue FROM FeesPlan WHERE FeesName = '"'Zonal Fees'"'"' \
  "Zonal Fees|II|EWS|700.0"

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
entry "fee receipt" "F5 :: Return Return Return $(keysOf "$receiptRegn") Return space $(times 7 Return) 5 0 0 alt+s" \
  "Return alt+n" "Tab space" \
  'q "$db" "SELECT RegnNo, MonthsSelected, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher WHERE VoucherID > $maxVoucher AND RegnNo = '"'$receiptRegn'"'"' \
  "$receiptRegn|Apr |*|500.0|*"

# Payment voucher from the Transaction menu: the date, Returns on to the admission number, the amount, the
# remark, the line added, Alt+S.
entry "payment voucher" "alt+t p :: $(keysOf 22032025) Return Return $(keysOf 1301) Return $(keysOf 101) Return $(keysOf 'lost card Sq01') Return Return alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT TranType, Date, RegnNo, Amount, ShortNarration FROM Tran WHERE VoucherID > $maxTranVoucher AND TranType = '"'Payment'"'"' \
  "Payment|2025-03-22|1301|101.0|lost card Sq01"

entry "receipt voucher" "alt+t r :: $(keysOf 21032025) Return Return $(keysOf 1302) Return $(keysOf 75) Return $(keysOf 'fine paid Rv02') Return Return alt+s" \
  "Return" "alt+c" \
  'q "$db" "SELECT TranType, Date, RegnNo, Amount, ShortNarration FROM Tran WHERE VoucherID > $maxTranVoucher AND TranType = '"'Receipt'"'"' \
  "Receipt|2025-03-21|1302|75.0|fine paid Rv02"
