#include "ByteStream.h"

#include "NumberFormat.h"

ByteStream& ByteStream::operator<<(int x)
{
    char buffer[kNumberBufferSize];
    m_target->append(intToString(x, buffer));
    return *this;
}

ByteStream& ByteStream::operator<<(double x)
{
    char buffer[kNumberBufferSize];
    m_target->append(realToString(x, buffer));
    return *this;
}

ByteStream& ByteStream::coordinate(double x)
{
    char buffer[kNumberBufferSize];
    m_target->append(formatReal(x, buffer));
    return *this;
}
