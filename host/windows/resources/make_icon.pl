#!/usr/bin/perl
# Draws the program icon and writes it as a .ico with nine 32-bit images (16 to 256 pixels):
# a teal rounded square with three rising white bars. Usage: make_icon.pl OUTPUT.ico
use strict;
use warnings;

my $output = shift or die "usage: $0 OUTPUT.ico\n";
my @sizes = (16, 24, 32, 48, 64, 96, 128, 192, 256);

# Coverage and colour of one point of the unit square: (alpha, r, g, b), all 0..1.
sub sample {
    my ($x, $y) = @_;
    my $r = 0.2;    # corner radius
    my $dx = $x < $r ? $r - $x : ($x > 1 - $r ? $x - (1 - $r) : 0);
    my $dy = $y < $r ? $r - $y : ($y > 1 - $r ? $y - (1 - $r) : 0);
    return (0, 0, 0, 0) if $dx * $dx + $dy * $dy > $r * $r;
    foreach my $bar ([0.22, 0.36, 0.58], [0.42, 0.56, 0.40], [0.62, 0.76, 0.22]) {
        my ($left, $right, $top) = @$bar;
        return (1, 1, 1, 1) if $x >= $left && $x < $right && $y >= $top && $y < 0.80;
    }
    my $t = $y;    # gradient from the top down
    return (1, 0, (0x89 - 0x20 * $t) / 255, (0x7B - 0x1F * $t) / 255);
}

sub image {
    my ($size) = @_;
    my $grid = $size <= 64 ? 4 : 2;
    my $pixels = '';
    for (my $row = $size - 1; $row >= 0; --$row) {    # bitmaps run bottom-up
        for my $col (0 .. $size - 1) {
            my ($a, $r, $g, $b) = (0, 0, 0, 0);
            for my $sy (0 .. $grid - 1) {
                for my $sx (0 .. $grid - 1) {
                    my @s = sample(($col + ($sx + 0.5) / $grid) / $size, ($row + ($sy + 0.5) / $grid) / $size);
                    $a += $s[0];
                    $r += $s[0] * $s[1];
                    $g += $s[0] * $s[2];
                    $b += $s[0] * $s[3];
                }
            }
            my $n = $grid * $grid;
            my $alpha = $a / $n;
            my @c = map { $a > 0 ? $_ / $a : 0 } ($b, $g, $r);
            # Premultiplied colours are not used in icons: store the straight colour and alpha.
            $pixels .= pack('C4', (map { int($_ * 255 + 0.5) } @c), int($alpha * 255 + 0.5));
        }
    }
    my $maskRow = int(($size + 31) / 32) * 4;
    my $mask = "\0" x ($maskRow * $size);
    my $header = pack('V l< l< v v V V l< l< V V', 40, $size, 2 * $size, 1, 32, 0,
                      length($pixels) + length($mask), 0, 0, 0, 0);
    return $header . $pixels . $mask;
}

my @images = map { image($_) } @sizes;
my $offset = 6 + 16 * @sizes;
my $directory = pack('v v v', 0, 1, scalar @sizes);
my $data = '';
for my $i (0 .. $#sizes) {
    my $side = $sizes[$i] >= 256 ? 0 : $sizes[$i];
    $directory .= pack('C C C C v v V V', $side, $side, 0, 0, 1, 32, length($images[$i]), $offset);
    $offset += length($images[$i]);
    $data .= $images[$i];
}
open(my $out, '>:raw', $output) or die "$0: cannot write $output: $!\n";
print $out $directory, $data;
close($out) or die "$0: cannot write $output: $!\n";
