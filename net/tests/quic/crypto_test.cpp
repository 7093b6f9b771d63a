// The sample packets of RFC 9001, appendix A.

#include <gmock/gmock.h>

#include <kivquic/openssl.h>
#include <kivquic/packets.h>

#include "quic/support.h"

namespace kivquic {
namespace {

TQuicOpenSSLCipherFactory Ciphers;
// Both Initial secrets are derived from this id, the server's too, and it enters the Retry tag.
const TBytes ClientDcid = Hex("8394c8f03e515708");
const TBytes ServerScid = Hex("f067a5502a4262b5");

// Completes a packet whose header has been written, and checks that it opens again, but not once it is
// changed.
std::string Protect(TQuicKeys& keys, TQuicWriter writer, size_t pnOffset, uint64_t number,
                    const TBytes& payload) {
  // So far the buffer holds the header alone, which ends with the packet number. Hence
  // headerLength - pnOffset is the length of that number.
  const size_t headerLength = writer.Len();
  writer.WriteBytes(payload);
  // Room for the tag, which the protection writes in place.
  writer.WriteZeros(QuicTagLength);
  QuicProtectPacket(keys, number, writer.Buf, pnOffset, headerLength - pnOffset);

  // Opening a packet changes it, so this is done on a copy and the protected bytes stay as they
  // are for the result.
  TBytes packet = writer.Buf;
  size_t pnLength = 0;
  uint64_t truncated = 0;
  // The sample for header protection is the 16 bytes that start 4 after pnOffset, so 20 are needed
  // and 19 are one too few. The failed call must leave the packet unchanged, as the next one uses
  // it again.
  EXPECT_FALSE(QuicUnprotectHeader(keys.HeaderProtection(), std::span(packet).first(pnOffset + 19), pnOffset,
                                   pnLength, truncated));
  EXPECT_TRUE(QuicUnprotectHeader(keys.HeaderProtection(), packet, pnOffset, pnLength, truncated));
  // Decodes as a receiver would that has seen every number up to the one before.
  EXPECT_EQ(QuicDecodePacketNumber(static_cast<int64_t>(number) - 1, truncated, pnLength), number);

  TBytes changed = packet;
  // The header is authenticated along with the payload, so one changed bit in it must make the
  // decryption fail.
  changed[0] ^= 0x10;
  TByteSpan opened;
  EXPECT_FALSE(QuicDecryptPayload(keys, number, changed, pnOffset + pnLength, opened));
  EXPECT_TRUE(QuicDecryptPayload(keys, number, packet, pnOffset + pnLength, opened));
  EXPECT_EQ(QuicBytesOf(opened), payload);
  return QuicBytesToHex(writer.Buf);
}

TEST(QuicVectors, ClientInitial) {
  TQuicKeys keys(Ciphers, qcsAes128Gcm, QuicInitialSecrets(ClientDcid).Client);
  EXPECT_EQ(QuicHkdfExpandLabel(qcsAes128Gcm, keys.Secret(), "quic key", {}, 16),
            Hex("1f369613dd76d5467730efcbe3b1a22d"));
  EXPECT_EQ(QuicBytesToHex(keys.Iv()), "fa044b2f42a3fd3b46fb255c");
  EXPECT_EQ(QuicBytesToHex(keys.HpKey()), "9f50449e04a0e810283a1e9933adedd2");

  TBytes payload =
      Hex("060040f1010000ed0303ebf8fa56f12939b9584a3896472ec40bb863cfd3e86804fe3a47f06a2b69484c000004130113"
          "02010000c000000010000e00000b6578616d706c652e636f6dff01000100000a00080006001d00170018001000070005"
          "04616c706e000500050100000000003300260024001d00209370b2c9caa47fbabaf4559fedba753de171fa71f50f1ce1"
          "5d43e994ec74d748002b0003020304000d0010000e0403050306030203080408050806002d00020101001c0002400100"
          "3900320408ffffffffffffffff05048000ffff07048000ffff0801100104800075300901100f088394c8f03e51570806"
          "048000ffff");
  // Zero bytes are PADDING frames. With a header of 22 bytes and a tag of 16, the datagram comes
  // to 22 + 1162 + 16 = 1200 bytes.
  payload.resize(1162);
  TQuicWriter writer;
  // The length field also counts the packet number: 4 + 1162 + 16 = 1182, which is 449e as a
  // two-byte integer in the expected text.
  const size_t pnOffset =
      QuicWriteLongHeader(writer, qptInitial, ClientDcid, {}, {}, 2, 4, payload.size() + QuicTagLength);
  const std::string packet = Protect(keys, writer, pnOffset, 2, payload);
  EXPECT_THAT(packet, testing::StartsWith(
                          "c000000001088394c8f03e5157080000449e7b9aec34d1b1c98dd7689fb8ec11d242b123dc9b"));
  EXPECT_THAT(packet,
              testing::EndsWith("e221af44860018ab0856972e194cd934"));  // The tag stands for all between.
}

TEST(QuicVectors, ServerInitial) {
  TQuicKeys keys(Ciphers, qcsAes128Gcm, QuicInitialSecrets(ClientDcid).Server);
  const TBytes payload =
      Hex("02000000000600405a020000560303eefce7f7b37ba1d1632e96677825ddf73988cfc79825df566dc5430b9a045a1200"
          "130100002e00330024001d00209d3c940d89690b84d08a60993c144eca684d1081287c834d5311bcf32bb9da1a002b00"
          "020304");
  TQuicWriter writer;
  // The server's packet has an empty destination id and carries its own id as the source. Its
  // length field is 2 + 99 + 16 = 117, written 4075.
  const size_t pnOffset =
      QuicWriteLongHeader(writer, qptInitial, {}, ServerScid, {}, 1, 2, payload.size() + QuicTagLength);
  EXPECT_EQ(Protect(keys, writer, pnOffset, 1, payload),
            "cf000000010008f067a5502a4262b5004075c0d95a482cd0991cd25b0aac406a5816b6394100f37a1c69797554780bb3"
            "8cc5a99f5ede4cf73c3ec2493a1839b3dbcba3f6ea46c5b7684df3548e7ddeb9c3bf9c73cc3f3bded74b562bfb19fb84"
            "022f8ef4cdd93795d77d06edbb7aaf2f58891850abbdca3d20398c276456cbc42158407dd074ee");
}

TEST(QuicVectors, Retry) {
  // The Retry packet is given without its tag. The client's first destination id is not in it and
  // has to be passed separately.
  EXPECT_EQ(QuicRetryIntegrityTag(Ciphers, ClientDcid, Hex("ff000000010008f067a5502a4262b5746f6b656e")),
            Hex("04a265ba2eff4d829058fb3f0f2496ba"));
}

TEST(QuicVectors, ChaCha20ShortHeaderAndKeyUpdate) {
  TQuicKeys keys(Ciphers, qcsChaCha20Poly1305,
                 Hex("9ac312a7f877468ebe69422748ad00a15443f18203a07d6060f688f30f21632b"));
  TQuicWriter writer;
  // Three bytes carry just 00bff4 of the number 2700bff4, so Protect also checks that the rest is
  // recovered. The packet has 1 + 3 + 1 + 16 = 21 bytes, the least that holds a full sample.
  const size_t pnOffset = QuicWriteShortHeader(writer, {}, false, 654360564, 3);
  EXPECT_EQ(Protect(keys, writer, pnOffset, 654360564, {0x01}), "4cfe4189655e5cd55c41f69080575d7999c25a5bfb");

  const auto next = keys.NextGeneration();
  EXPECT_EQ(QuicBytesToHex(next->Secret()),
            "1223504755036d556342ee9361d253421a826c9ecdf3c7148684b36b714881f9");
  // A key update replaces the secret but keeps the key for header protection.
  EXPECT_TRUE(QuicBytesEqual(next->HpKey(), keys.HpKey()));
}

// This suite runs on the system's own OpenSSL, whichever that is.
TEST(QuicOpenSSL, IsAvailableFromVersion35On) {
  // This is how OpenSSL encodes 3.5.0.
  const bool isNewEnough = kiv::OpenSSL().OpenSSL_version_num() >= 0x30500000;
  // The initialization reports an old library by its result, while creating a context throws.
  EXPECT_EQ(QuicInitOpenSSL(), isNewEnough);
  EXPECT_EQ(MessageOf<EQuicOpenSSL>([] { TQuicOpenSSLContext(false, {.VerifyPeer = false}); }),
            isNewEnough ? "" : "QUIC needs OpenSSL 3.5 or later");
}

}  // namespace
}  // namespace kivquic
