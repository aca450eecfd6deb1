#!/usr/bin/perl
# Writes resources/sin.xls, VELMORA's sample workbook: row 0 names the
# columns t, X1 .. X6; below stand 400 rows of smooth flight-like signals,
# t counting 0.5 s per row.  Needs Debian's libspreadsheet-writeexcel-perl.
#   perl scripts/make_sin_xls.pl [output.xls]
use strict;
use warnings;
use FindBin;
use Spreadsheet::WriteExcel;

my $out = shift // "$FindBin::Bin/../resources/sin.xls";
my $rows = 400;
my $pi = 4 * atan2(1, 1);

# Each signal: a sum of [amplitude, period in s, phase] sines plus a trend
# per second.
my @signals = (
    { waves => [[1.0, 60, 0.0]],                 trend => 0 },
    { waves => [[0.8, 25, 0.7]],                 trend => 0 },
    { waves => [[0.5, 40, 1.3], [0.3, 12, 0.0]], trend => 0 },
    { waves => [[2.0, 80, 1.5708]],              trend => 0 },
    { waves => [[0.7, 18, 2.1], [0.1, 5, 0.4]],  trend => 0 },
    { waves => [[1.5, 100, -0.4]],               trend => 0.012 },
);

my $book = Spreadsheet::WriteExcel->new($out) or die "cannot write $out: $!\n";
my $sheet = $book->add_worksheet('sin');
$sheet->write(0, 0, 't');
$sheet->write(0, $_ + 1, 'X' . ($_ + 1)) for 0 .. $#signals;
for my $i (0 .. $rows - 1) {
    my $t = 0.5 * $i;
    $sheet->write($i + 1, 0, $t);
    for my $k (0 .. $#signals) {
        my $s = $signals[$k];
        my $v = $s->{trend} * $t;
        $v += $_->[0] * sin(2 * $pi * $t / $_->[1] + $_->[2]) for @{ $s->{waves} };
        $sheet->write($i + 1, $k + 1, sprintf('%.4f', $v) + 0);
    }
}
$book->close() or die "cannot write $out: $!\n";
